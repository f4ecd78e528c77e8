#pragma once
// The file layer every protocol shares. Receiving: opens the file a sender
// offers (name rule, clashes, free space, resume), decides on the first data
// whether it is MacBinary, text or binary, writes it fork by fork with the
// text conversion, and closes it with its Finder information, keeping an
// interrupted file resumable under its name and the incomplete mark.
// Sending: decides how a chosen file goes (text, binary or MacBinary),
// produces its bytes block by block and totals a batch.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/transfer/files/AppleDouble.h"
#include "terminal/transfer/files/DownloadFolder.h"
#include "terminal/transfer/files/MacBinary.h"

namespace terminal {

class TransferEngine;
struct XferState;

// A YModem block 0 or ZModem ZFILE offer, read within its bytes: the name up
// to the first NUL (or the end), then "size mtime mode" up to the next NUL.
// Each number is checked; one that does not parse is left unknown (size) or
// 0. A size of 0 is unknown.
struct FileOffer {
  std::string name;  // raw bytes
  int64_t size = -1;
  int64_t mtime = 0;  // Unix seconds, octal on the wire
  uint32_t mode = 0;
  bool hasMode = false;
};
FileOffer ParseFileOffer(std::span<const uint8_t> bytes);

class TransferFiles {
 public:
  explicit TransferFiles(TransferEngine& engine);
  ~TransferFiles();

  // Receiving.
  // Opens the download folder, asking for another one when it is gone;
  // false when none could be opened.
  bool checkDownloadFolder();
  // The one rule for names that reach the folder: FolderSafeName, or a dated
  // name when nothing usable is left.
  std::string folderName(std::string_view name);
  std::string makeDatedName();
  // Opens the offered file (name and text as in a YModem block 0): 0, or -1
  // when skipped.
  int openReceivedFile(std::span<const uint8_t> offer);
  // XModem: a file with a dated name and unknown size.
  int openInventedFile();
  int zWriteData(int64_t pos, const uint8_t* data, size_t len);
  int closeReceived();
  int askClash(const std::string& name, bool atWrite);
  // ZModem: continues an incomplete earlier copy; 0 resumed, -1 not.
  int resumeIncomplete();
  bool receiving() const { return rxActive_; }
  std::string receivedPath() const { return folder_.pathOf(diskName()); }
  const std::string& diskName() const;
  DownloadFolder& folder() { return folder_; }

  // Sending.
  // The byte count the file will send, or -1 (reported).
  int64_t prepareSendFile(const std::string& path, bool quick);
  int readSendBlock(uint8_t* buf, int len);
  int readSendData(uint8_t* buf, int len);
  int zReadData(int64_t pos, uint8_t* buf, int len);
  void closeSendFile();
  void batchTotals(const std::vector<std::string>& files);
  // ZModem's conversion option for the file being sent (2 text).
  int sendConversion() const { return sendConversion_; }

 private:
  int FirstData(const uint8_t* data, size_t len);
  int CreateFile();
  int WriteFork(const uint8_t* data, size_t len);
  int WriteBytes(const uint8_t* data, size_t len);
  void ResetReceive();
  void ShowFolder();

  TransferEngine& e_;
  XferState& st_;
  DownloadFolder folder_;
  BufferedWriter writer_;
  int rxFd_ = -1;
  bool rxActive_ = false;
  bool created_ = false;
  bool skipped_ = false;
  std::vector<uint8_t> rsrc_;
  std::vector<uint8_t> textOut_;

  int sendFd_ = -1;
  FinderData sendFinder_;
  std::string sendFileName_;
  int sendConversion_ = 0;
  bool sendMacBinary_ = false;
};

}  // namespace terminal
