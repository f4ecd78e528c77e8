#pragma once
// The transfer engine: turns a File-menu choice into one protocol run on the
// open serial line, owns `XferState` and the transfer buffer, prepares and
// restores the line, runs the event pump that keeps the program alive and
// lets the user cancel, does the timed reads every protocol uses, and
// reports through the transfer window's items, terminal lines and the
// transfer log. Everything runs on the caller's thread; a transfer is one
// blocking call. No wx here: what is shown goes to an `ITransferHost`.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "terminal/serial/SerialLine.h"
#include "terminal/settings/DialRec.h"
#include "terminal/settings/PrefsRec.h"
#include "terminal/transfer/TransferHost.h"
#include "terminal/transfer/XferState.h"

namespace terminal {

class TransferFiles;

// String lists of the transfer's texts.
constexpr int16_t kXferTextsList = 300, kXferFileNamesList = 310, kXferMenuList = 320,
                  kBinaryTypesList = 330, kTypeRulesList = 335;

// "m:ss", or "h:mm:ss" from one hour on.
std::string FormatDuration(int64_t seconds);

// The fields of one transfer-log line.
struct LogLine {
  std::time_t when = 0;
  char direction = 'R';
  std::string protocol;  // letter, with 'g' or '+' appended
  uint32_t speed = 0;
  int64_t bytes = 0;
  int64_t ticks = 0;
  std::string entry, file;
  bool resumed = false, complete = true;
};
// One TAB-separated line (without its end) and the status text the window
// shows; cps and efficiency are 0 when they cannot be measured.
std::string FormatLogLine(const LogLine& l);
std::string FormatLogStatus(const LogLine& l);
int64_t CpsOf(int64_t bytes, int64_t ticks);
int64_t EfficiencyOf(int64_t cps, uint32_t speed);

// What the ZModem protocols add to the send batch and the receive (the
// engine fills every member).
struct ZmodemSeam {
  // A '*' arrived while waiting for the receiver: wait for its ZRINIT.
  // 0 go, -1 failed.
  std::function<int()> waitReceiverInit;
  // Sends a file under ZModem from its block-0 text; 0, -1, or 5 (skipped).
  std::function<int(std::span<const uint8_t> block0, size_t textLength)> sendFile;
  // Ends the session (ZFIN).
  std::function<void()> finish;
  // Runs the ZModem receiver; 0 done, else failed.
  std::function<int()> receive;
};

class TransferEngine {
 public:
  using TextLookup = std::function<std::string(int16_t list, int item)>;

  TransferEngine(ITransferHost& host, SerialLine& line, DialRec& entry, PrefsRec& prefs);
  ~TransferEngine();
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;

  // Set-up by the program.
  void setTexts(TextLookup texts) { texts_ = std::move(texts); }
  void setDownloadFolder(const std::string& path) { downloadFolder_ = path; }
  const std::string& downloadFolder() const { return downloadFolder_; }
  // The Preferences folder, where the transfer log lives ("" writes none).
  void setLogFolder(const std::string& path) { logFolder_ = path; }
  // A log file of its own, in place of the Preferences folder's.
  void setLogFile(const std::string& path) { logFile_ = path; }
  void setEntryName(const std::string& name) { entryName_ = name; }
  // The entry's ZModem auto-start text, sent before a ZModem send.
  void setAutoStartText(const std::string& text) { autoStartText_ = text; }
  const std::string& entryName() const { return entryName_; }
  // The speed the dialer or the port set-up recorded; 0 takes the line's.
  void setConnectionSpeed(uint32_t speed) { connectSpeed_ = speed; }
  uint32_t connectionSpeed() const;
  // Clash answer used without asking (the tool's --on-exists): 0 asks.
  void setClashDefault(int action) { clashDefault_ = action; }
  int clashDefault() const { return clashDefault_; }
  ZmodemSeam& zmodem() { return zmodem_; }

  // The menu logic.
  void setReceiveProtocol(char letter);
  void setSendProtocol(char letter);
  // The File menu's Receive and Send commands run the receive/send submenu
  // item that the entry's protocol letter chooses.
  int receiveSubmenuItem() const;
  int sendSubmenuItem() const;
  // Receive submenu: 2 Kermit, 3 XModem, 4 YModem, 5 YModem-G, 6 ZModem (1,
  // capture, is the program's). Returns the transfer's result.
  int receiveMenuCommand(int item);
  // Send submenu: 2 Kermit (the first chosen file), 3 XModem, 4 XModem-1K,
  // 5 YModem, 6 YModem-1K, 7 ZModem.
  int sendMenuCommand(int item);
  bool running() const { return running_; }

  // Transfers. Receive: 'x', 'y', 'G', 'z', 'Z'; 0 done, 7 failed or
  // cancelled. Send: 'x', 'X', 'y', 'Y', 'Z'; 0 done, non-zero failed.
  int xferReceive(char letter);
  int xferSend(const std::vector<std::string>& files, char letter);
  // Kermit: receives until the sender's break (0 done, 7 failed); sends
  // one file (0 done, 1 aborted).
  int KermitReceive();
  int kermitSend(const std::string& path);
  // CIS B-Plus, driven by the serial poll: an ENQ (-1 when answered, else
  // the byte that followed) and a DLE (the host's packet served; 0 done).
  int bplusEnq();
  int bplusStart();

  // Services of the protocols.
  bool xferTimedRead(uint8_t* buf, size_t count, uint32_t ticks);
  int xferReadByte(int tenths);
  void xferWaitSeconds(int n);
  void xferStartClock();
  int xferEventPump(int sleep);
  void xferSendCancel();
  int64_t xferFreeSpace();
  void showPendingInput(size_t max = 100);
  // Cancel asked by the user from outside the pump (a signal).
  void RequestCancel() { cancelRequest_ = true; }
  // A protocol took the user's cancel and now tells the peer: its writes
  // and reads work again until the cancel is marked once more.
  void TakeCancel() {
    cancelRequest_ = false;
    st_.cancelled = 0;
  }

  // The transfer window and messages.
  void xferOpenWindow();
  void xferCloseWindow();
  void Retitle();
  void xferSetItem(int item, const std::string& text);
  void xferMessage(const std::string& text);
  void xferErrorMessage(int err, const std::string& text);
  void xferStatus(const std::string& text);
  void xferStatusNum(int item, const std::string& text, int64_t n);
  void xferCountError();
  void xferShowFile(const std::string& name, const std::string& folder);
  void xferShowKind();
  void xferShowCheckType();
  void xferShowProgress(int64_t bytes, int64_t total);
  void xferLog(const std::string& name, uint32_t startTicks, uint32_t endTicks, int64_t bytes, char dirLetter);
  std::string WindowTitle() const;

  // The transfer buffer.
  size_t xferBufAlloc(size_t n);
  uint8_t* xferBuf() { return buf_.data(); }

  // What the program's serial host forwards.
  bool transferCancelled() const { return running_ && st_.cancelled != 0; }
  void PumpForSerial(int sleep) { if (running_) xferEventPump(sleep); }
  void ServeProgressRequest();
  // Under YModem-G the serial writer serves the progress display.
  void RequestProgress() { progressRequested_ = true; }

  XferState& state() { return st_; }
  SerialLine& line() { return line_; }
  DialRec& entry() { return entry_; }
  PrefsRec& prefs() { return prefs_; }
  ITransferHost& host() { return host_; }
  TransferFiles& files() { return *files_; }
  std::string text(int16_t list, int item) const;
  bool windowOpen() const { return windowOpen_; }
  // The machine's offset from GMT in seconds.
  static int32_t gmtOffset();

 private:
  void WaitForInput(int ticks, int slices = 1);
  bool AutoStartHeader();
  void BeginRun();
  void EndRun();
  void ZmodemPrelude();
  bool InputWaiting();
  void PrepareLine(uint8_t flow, bool force8);
  void RestoreLine();
  void EndWindow(int pauseSeconds);

  ITransferHost& host_;
  SerialLine& line_;
  DialRec& entry_;
  PrefsRec& prefs_;
  std::unique_ptr<TransferFiles> files_;
  XferState st_;
  std::vector<uint8_t> buf_;
  TextLookup texts_;
  ZmodemSeam zmodem_;
  std::string downloadFolder_, logFolder_, logFile_, entryName_;
  std::string autoStartText_ = "rz\r";
  uint32_t connectSpeed_ = 0;
  int clashDefault_ = 0;
  bool running_ = false;
  bool windowOpen_ = false;
  std::atomic<bool> cancelRequest_{false};
  bool progressRequested_ = false;
  bool forcedEight_ = false;
  uint32_t lastPumpTick_ = 0xFFFFFFFF;
  bool lastPumpNoWait_ = false;
  int timedReadCalls_ = 0;
  uint32_t lastProgressTick_ = 0;
  char lastKind_ = 0;
  bool progressShown_ = false;
};

}  // namespace terminal
