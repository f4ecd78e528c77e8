#pragma once
// The ZModem frame layer shared by the receiver and the sender: hex headers,
// binary headers with CRC-16 or CRC-32, data subpackets, ZDLE escaping both
// ways and the header reader with its garbage and CAN handling. Bytes go out
// through the serial line's output accumulator; headers come in through the
// engine's timed byte reads, subpackets straight from the serial read buffer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal/transfer/XferState.h"

namespace terminal {

class TransferEngine;
class SerialLine;
struct XferState;

namespace zm {
constexpr uint8_t ZPAD = '*', ZDLE = 0x18, ZBIN = 'A', ZHEX = 'B', ZBIN32 = 'C';
constexpr uint8_t ZCRCE = 'h', ZCRCG = 'i', ZCRCQ = 'j', ZCRCW = 'k', ZRUB0 = 'l', ZRUB1 = 'm';
enum Frame : int {
  kCarrierLost = -3, kTimeout = -2, kError = -1,
  ZRQINIT = 0, ZRINIT, ZSINIT, ZACK, ZFILE, ZSKIP, ZNAK, ZABORT, ZFIN, ZRPOS, ZDATA, ZEOF, ZFERR,
  ZCRC, ZCHALLENGE, ZCOMPL, ZCAN, ZFREECNT, ZCOMMAND, ZSTDERR
};
// Results of the escape reader above 255: frame ends, and five CANs.
constexpr int GOTCRCE = 0x100 | ZCRCE, GOTCRCG = 0x100 | ZCRCG, GOTCRCQ = 0x100 | ZCRCQ,
              GOTCRCW = 0x100 | ZCRCW, GOTCAN = 280;
// Receiver capabilities (ZRINIT's ZF0).
constexpr uint8_t CANFDX = 0x01, CANOVIO = 0x02, CANBRK = 0x04, CANFC32 = 0x20, ESCCTL = 0x40;
// Header byte positions of the flags.
constexpr int ZF0 = 3, ZF1 = 2, ZF2 = 1, ZF3 = 0;
}  // namespace zm

uint32_t Crc32Update(uint32_t crc, uint8_t byte);
uint16_t Crc16Update(uint16_t crc, uint8_t byte);
// The frame's name for traces ("ZRINIT"); "xxxxx" past the last.
std::string FrameName(int type);

class ZmodemFrames {
 public:
  explicit ZmodemFrames(TransferEngine& engine);

  void setHeaderPos(int64_t pos);
  static int64_t readHeaderPos(const std::array<uint8_t, 4>& header);

  void sendHexHeader(int type, const std::array<uint8_t, 4>& header);
  void sendHexHeader(int type, int64_t pos) {
    setHeaderPos(pos);
    sendHexHeader(type, z_.txHeader);
  }
  void sendBinHeader(int type, const std::array<uint8_t, 4>& header);
  void sendData(const uint8_t* buf, size_t length, uint8_t frameEnd);

  // The next header: its type, -1 (error, bad CRC, too much garbage), -2
  // (time-out) or ZCAN.
  int zgethdr(std::array<uint8_t, 4>& header, int echo);
  // The rest of a hex header after its 'B': its type, or -1 / -2.
  int ReadHexHeader(std::array<uint8_t, 4>& header);
  // One data subpacket into buf: a frame end (GOTCRCE..GOTCRCW), -1, -2 or
  // ZCAN; `rxDataCount` holds the byte count.
  int zrdata(uint8_t* buf, size_t max);
  int zdlread();
  int readHexByte();
  int readByte7();
  void zsendline(uint8_t byte);

 private:
  void Put(uint8_t byte);
  void PutHex(uint8_t byte);
  void Garbage(int c, int echo);
  int Finish(int type);
  int ReadBinHeader(std::array<uint8_t, 4>& header, bool crc32);

  TransferEngine& e_;
  SerialLine& line_;
  XferState& st_;
  ZmodemState& z_;
};

}  // namespace terminal
