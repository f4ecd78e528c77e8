#pragma once
// The sending side of XModem (checksum or CRC, 128 or 1024-byte blocks),
// YModem batches (block 0 with name, size and date) and YModem-G streaming
// when the receiver asks for it; the batch loop is shared with ZModem, which
// takes over a file when the receiver answers with ZModem headers.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace terminal {

class TransferEngine;
struct XferState;

// "0" followed by the octal digits of value ("010" for 8, "00" for 0).
std::string FormatOctal(uint64_t value);

// The text of a YModem block 0 for one file, after the name's NUL: size,
// mtime (octal Unix seconds), " 0 0 ", files and bytes left.
std::string Block0Text(int64_t size, int64_t unixMtime, int64_t filesLeft, int64_t bytesLeft);

class XyModemSender {
 public:
  explicit XyModemSender(TransferEngine& engine);

  int sendBatch(const std::vector<std::string>& files);
  int sendOneFile(const std::string& path);
  // 0 go, 1 give up, -1 ZModem handshake failed.
  int waitReceiverStart();
  int sendBlock0(const std::string* path, int64_t byteCount);
  int sendFileBlocks(int64_t byteCount);
  int sendBlock(const uint8_t* data, int number, int length);
  // The receiver's answer: -2 nothing, 'K' for "CK"/"CKL", the byte when one
  // came, CAN when all were CAN, -1 otherwise.
  int readResponse(int tenths, int count);

 private:
  TransferEngine& e_;
  XferState& st_;
  std::vector<uint8_t> block_;
};

}  // namespace terminal
