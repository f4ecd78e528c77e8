/*
 * Runs one file transfer at a time and gives the protocol classes the line, window and timing
 * services they work with. Each run follows one path: refuse if running_ is set, reset st_ except
 * the debug level, run a protocol object built on this engine, then close files and window and
 * clear running_. The protocols call back for reads, progress and messages, and share their state
 * through st_. A cancel travels as a flag: the pump or a signal sets cancelRequest_, the next pump
 * marks st_.cancelled, timed reads then return false, and the protocol unwinds with an error.
 */
#include "terminal/transfer/TransferEngine.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "terminal/mac/MacDate.h"
#include "terminal/mac/PString.h"
#include "terminal/mac/TickClock.h"
#include "terminal/resources/StringList.h"
#include "terminal/settings/ProgramResources.h"
#include "terminal/transfer/files/DownloadFolder.h"
#include "terminal/transfer/files/TextRules.h"
#include "terminal/transfer/files/TransferFiles.h"
#include "terminal/transfer/bplus/Bplus.h"
#include "terminal/transfer/kermit/Kermit.h"
#include "terminal/transfer/xymodem/XyModemReceiver.h"
#include "terminal/transfer/xymodem/XyModemSender.h"
#include "terminal/transfer/zmodem/ZmodemReceiver.h"
#include "terminal/transfer/zmodem/ZmodemSender.h"

namespace terminal {

namespace {

// The resources are built once, on the first call, and kept for the life of the program. An absent
// list or one that does not parse gives an empty string, so callers need no check of their own.
std::string DefaultText(int16_t list, int item) {
  static const ResourceFile resources = MakeProgramResources();
  const Resource* r = resources.Get(kStrListType, list);
  if (!r) return {};
  const auto items = ParseStringList(r->data);
  return items ? GetItem(*items, item) : std::string();
}

}  // namespace

// Negative input counts as 0. 3725 seconds gives 1 hour, 3725 / 60 % 60 = 2 minutes and 5 seconds,
// so "1:02:05"; 65 gives "1:05".
std::string FormatDuration(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char buf[48];
  if (seconds >= 3600) {
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  return buf;
}

// Ticks run at 60 a second. Multiplying before dividing keeps the precision: 12000 bytes in 600
// ticks is 720000 / 600 = 1200 cps.
int64_t CpsOf(int64_t bytes, int64_t ticks) { return ticks > 0 ? bytes * 60 / ticks : 0; }

// Percent of the line speed, counting ten bits on the line for each byte. At 9600 the divisor is
// 96, so 960 cps gives 9600 / 96 = 100. A speed below 100 makes the divisor 0 and is answered with
// 0.
int64_t EfficiencyOf(int64_t cps, uint32_t speed) {
  const int64_t hundredth = speed / 100;
  return hundredth > 0 ? cps * 10 / hundredth : 0;
}

// The date and time are local, and the ticks are written as whole seconds. Both flags share one
// last column, which is absent when the transfer was complete and not resumed.
std::string FormatLogLine(const LogLine& l) {
  std::tm local{};
  localtime_r(&l.when, &local);
  char date[32], time[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  std::strftime(time, sizeof time, "%H:%M", &local);
  const int64_t cps = CpsOf(l.bytes, l.ticks);
  std::string s = std::string(date) + "\t" + time + "\t" + l.direction + l.protocol + "\t" +
                  std::to_string(l.speed) + "\t" + std::to_string(l.bytes) + "\t" +
                  std::to_string(l.ticks / 60) + "\t" + std::to_string(cps) + "\t" +
                  std::to_string(EfficiencyOf(cps, l.speed)) + "%\t" + l.entry + "\t" + l.file;
  if (l.resumed) s += "\tResume";
  // After "Resume" the column is already open, so a comma joins the two words; otherwise a TAB
  // starts the column.
  if (!l.complete) s += l.resumed ? ", Incomplete" : "\tIncomplete";
  return s;
}

std::string FormatLogStatus(const LogLine& l) {
  const int64_t cps = CpsOf(l.bytes, l.ticks);
  std::string s = std::to_string(l.bytes) + " bytes, " + FormatDuration(l.ticks / 60) + " elapsed, " +
                  std::to_string(cps) + " cps, " + std::to_string(EfficiencyOf(cps, l.speed)) + "%";
  if (l.resumed) s += " Resume";
  if (!l.complete) s += " Incomplete";
  return s;
}

TransferEngine::TransferEngine(ITransferHost& host, SerialLine& line, DialRec& entry, PrefsRec& prefs)
    : host_(host), line_(line), entry_(entry), prefs_(prefs) {
  files_ = std::make_unique<TransferFiles>(*this);
  buf_.assign(1500, 0);
  // Each callback builds a new protocol object, so whatever must last from one callback to the
  // next has to live outside that object, as st_ does. The callbacks hold this engine's address,
  // which stays valid because the engine cannot be copied.
  zmodem_.waitReceiverInit = [this] {
    line_.serialUnread(1);  // the '*' that announced the receiver's header
    return ZmodemSender(*this).zmodemSendInit();
  };
  zmodem_.sendFile = [this](std::span<const uint8_t> block0, size_t textLength) {
    // Taking more than the span holds is undefined, so the text length is cut to the size of the
    // block.
    return ZmodemSender(*this).zmodemSendFile(block0.first(std::min(textLength, block0.size())));
  };
  zmodem_.finish = [this] { ZmodemSender(*this).zmodemSendEnd(); };
  zmodem_.receive = [this] {
    // The folder is checked before the window opens, so a refusal here leaves no window to close.
    if (!files_->checkDownloadFolder()) return -1;
    xferOpenWindow();
    return ZmodemReceiver(*this).Run();
  };
}

bool TransferEngine::AutoStartHeader() {
  // The serial poll saw "*" and ZDLE: a 'B' and a valid hex header must follow.
  uint8_t b = 0;
  // Half a second is allowed for the 'B'. The top bit is masked off because the line may still
  // carry parity: eight bits are forced only after this check succeeds.
  if (!xferTimedRead(&b, 1, 30) || (b & 0x7F) != 'B') return false;
  std::array<uint8_t, 4> header{};
  return ZmodemFrames(*this).ReadHexHeader(header) >= 0;
}

// Defined here because the header only declares TransferFiles, and the unique_ptr needs the whole
// type to delete it.
TransferEngine::~TransferEngine() = default;

// A lookup set by the program replaces the built-in texts completely; an empty answer from it does
// not fall back to them.
std::string TransferEngine::text(int16_t list, int item) const {
  if (texts_) return texts_(list, item);
  return DefaultText(list, item);
}

uint32_t TransferEngine::connectionSpeed() const { return connectSpeed_ != 0 ? connectSpeed_ : line_.lineSpeed(); }

// The offset is the one in force now, so it includes summer time and can change during the year.
int32_t TransferEngine::gmtOffset() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int32_t>(local.tm_gmtoff);
}

// The buffer only grows. When memory runs out the old one stays, so a caller must compare the
// returned size with what it asked for. Growing swaps in zeroed storage: earlier contents are lost
// and pointers from xferBuf() no longer hold.
size_t TransferEngine::xferBufAlloc(size_t n) {
  if (n > buf_.size()) {
    try {
      std::vector<uint8_t> bigger(n, 0);
      buf_.swap(bigger);
    } catch (const std::bad_alloc&) {
    }
  }
  return buf_.size();
}

// ---- the menu logic ---------------------------------------------------------

void TransferEngine::setReceiveProtocol(char letter) {
  // An unknown letter becomes 'X'. The host hears of a change only when the stored letter differs,
  // case included, but the menu text is set on each call.
  int textItem = 2;
  switch (letter) {
    case 'G': case 'g': textItem = 5; break;
    case 'K': case 'k': textItem = 7; break;
    case 'X': case 'x': textItem = 2; break;
    case 'Y': case 'y': textItem = 4; break;
    case 'Z': case 'z': textItem = 6; break;
    default: letter = 'X'; break;
  }
  if (entry_.receiveProtocol() != letter) {
    entry_.set_receiveProtocol(letter);
    host_.EntryChanged();
  }
  host_.SetFileMenuText(6, text(kXferMenuList, textItem));
}

void TransferEngine::setSendProtocol(char letter) {
  // Case matters here: small 'x' and 'y' send 128-byte blocks, capitals 1024. Anything unknown, a
  // small 'z' included, becomes 'Z'.
  int textItem = 16;
  switch (letter) {
    case 'K': case 'k': textItem = 17; break;
    case 'X': textItem = 13; break;
    case 'x': textItem = 12; break;
    case 'Y': textItem = 15; break;
    case 'y': textItem = 14; break;
    case 'Z': textItem = 16; break;
    default: letter = 'Z'; break;
  }
  if (entry_.sendProtocol() != letter) {
    entry_.set_sendProtocol(letter);
    host_.EntryChanged();
  }
  host_.SetFileMenuText(8, text(kXferMenuList, textItem));
}

// These numbers must stay in step with the switch in receiveMenuCommand. An unknown letter gives
// XModem, the same choice setReceiveProtocol makes.
int TransferEngine::receiveSubmenuItem() const {
  switch (entry_.receiveProtocol()) {
    case 'G': case 'g': return 5;
    case 'K': case 'k': return 2;
    case 'X': case 'x': return 3;
    case 'Y': case 'y': return 4;
    case 'Z': case 'z': return 6;
    default: return 3;
  }
}

// The inverse of kLetters in sendMenuCommand, with Kermit added as item 2; change both together.
int TransferEngine::sendSubmenuItem() const {
  switch (entry_.sendProtocol()) {
    case 'K': case 'k': return 2;
    case 'x': return 3;
    case 'X': return 4;
    case 'y': return 5;
    case 'Y': return 6;
    default: return 7;
  }
}

int TransferEngine::receiveMenuCommand(int item) {
  if (running_ || item < 2) return 7;
  if (item == 2) return KermitReceive();
  // Up to 100 bytes that already wait are moved to the terminal, so that the protocol does not
  // take old text for its own data.
  showPendingInput(100);
  switch (item) {
    case 3: return xferReceive('x');
    case 4: return xferReceive('y');
    case 5: return xferReceive('G');
    default: return xferReceive('Z');
  }
}

int TransferEngine::sendMenuCommand(int item) {
  if (running_ || item < 2 || item > 7) return 1;
  const std::vector<std::string> chosen = host_.ChooseSendFiles(item >= 5, false);
  if (item == 2) return chosen.empty() ? 1 : kermitSend(chosen.front());
  if (chosen.empty()) {
    // With nothing chosen, the XModem and YModem items still send one CAN, the protocol's cancel
    // character, to a receiver that may be waiting.
    if (item <= 6) line_.serialPutByte(ctl::CAN);
    return 1;
  }
  static constexpr char kLetters[] = {'x', 'X', 'y', 'Y', 'Z'};
  // The table starts at item 3: item 3 gives 'x' and item 7 gives 'Z'.
  const char letter = kLetters[item - 3];
  // ZModem is left out because ZmodemPrelude passes the waiting text to the terminal itself.
  if (letter != 'Z') showPendingInput(100);
  return xferSend(chosen, letter);
}

// ---- the line -----------------------------------------------------------------

void TransferEngine::PrepareLine(uint8_t flow, bool force8) {
  line_.setFlowControl(flow);
  // Remembered so that RestoreLine makes the matching call with 1 only when eight bits were really
  // forced.
  forcedEight_ = force8;
  if (force8) line_.forceEightBits(0);
}

void TransferEngine::RestoreLine() {
  // The flow control comes back from the entry, not from a saved copy, so a change made to the
  // entry during the transfer takes effect here.
  line_.setFlowControl(entry_.flowControl());
  if (forcedEight_) line_.forceEightBits(1);
  forcedEight_ = false;
}

// Plays the closing sound, or beeps if it cannot be played, unless the user cancelled. The pause
// leaves the last message readable and is skipped when the host no longer shows the window.
void TransferEngine::EndWindow(int pauseSeconds) {
  if (!windowOpen_) return;
  if (!st_.cancelled && !host_.PlaySound(2)) host_.Beep();
  if (host_.TransferWindowOpen()) xferWaitSeconds(pauseSeconds);
  xferCloseWindow();
}

// ---- transfers ----------------------------------------------------------------

int TransferEngine::xferReceive(char letter) {
  if (running_) return 7;
  running_ = true;
  host_.TransferEvent(true);
  // The debug level is the user's setting, typed as a digit during a pump, so it outlives the
  // reset of the state.
  const int debug = st_.debugLevel;
  st_ = XferState{};
  st_.debugLevel = debug;
  // A cancel left over from before this run would otherwise end it at the first pump.
  cancelRequest_ = false;
  st_.timeoutTenths = static_cast<int16_t>(entry_.receiveTimeout() * 10);
  st_.cancelled = 0;
  // Only the bits 0x08 and 0x10 of the entry's setting stay in force during the transfer;
  // RestoreLine brings back the rest.
  uint8_t flow = entry_.flowControl() & 0x18;
  // An auto-start, 'z', does not force eight bits yet, so a false start leaves the character
  // format as the terminal had it.
  PrepareLine(flow, letter != 'z');
  st_.ymodemG = false;
  // Of these two bits, exactly the value 4 chooses the one-byte checksum; the other combinations
  // choose CRC-16.
  const int flags = entry_.xferFlags() & 6;
  st_.checkType = flags == 4 ? 1 : 2;
  st_.crcMode = flags != 4;
  st_.escapeControls = entry_.escapeFlags() & 1;
  st_.errorCount = 0;
  st_.direction = 'R';
  st_.protocol = letter;
  if (letter == 'G') {
    st_.ymodemG = true;
    if (!(entry_.flowControl() & 8)) flow |= 2;
    line_.setFlowControl(flow);
    // From here on YModem-G counts as 'y' and takes the batch path; st_.ymodemG alone tells the
    // two apart in titles, messages and the log.
    st_.protocol = 'y';
    // YModem-G streams with CRC-16 only.
    st_.crcMode = true;
    st_.checkType = 2;
  }
  // Stays -1 when the download folder check fails, so that a run that never began is reported as
  // failed.
  int r = -1;
  bool zmodem = false;
  if (letter == 'z' || letter == 'Z') {
    zmodem = true;
    bool go = true;
    if (letter == 'z') {
      // Anything but a ZModem header ends the auto-start without a transfer.
      go = AutoStartHeader();
      if (go) {
        st_.zmodemSeen = true;
        line_.forceEightBits(0);
        forcedEight_ = true;
      } else {
        r = 0;
      }
    }
    if (go) r = zmodem_.receive();
  } else if (st_.protocol == 'x') {
    if (files_->checkDownloadFolder()) {
      xferOpenWindow();
      r = XyModemReceiver(*this).ReceiveXModem();
    }
  } else {
    if (files_->checkDownloadFolder()) {
      xferOpenWindow();
      r = XyModemReceiver(*this).ReceiveBatch();
    }
  }
  // This comes before the files are closed, so an error in closing changes the result but sends no
  // cancel. It also tells an XModem or YModem sender to stop when the download folder was refused.
  if (r != 0 && !zmodem) xferSendCancel();
  if (files_->closeReceived() != 0) r = -1;
  // running_ is still set during the closing pause, so a menu command that arrives while events
  // are pumped is refused instead of starting a second transfer.
  EndWindow(1);
  RestoreLine();
  running_ = false;
  host_.TransferEvent(false);
  return r == 0 ? 0 : 7;
}

int TransferEngine::xferSend(const std::vector<std::string>& files, char letter) {
  if (running_) return 1;
  running_ = true;
  host_.TransferEvent(true);
  const int debug = st_.debugLevel;
  st_ = XferState{};
  st_.debugLevel = debug;
  cancelRequest_ = false;
  st_.escapeControls = entry_.escapeFlags() & 1;
  // An entry with 0 retries gets the default of 5.
  st_.retryLimit = entry_.retries() != 0 ? entry_.retries() : 5;
  st_.timeoutTenths = static_cast<int16_t>(entry_.sendTimeout() * 10);
  PrepareLine(entry_.flowControl() & 0x18, true);
  st_.direction = 'S';
  st_.checkType = 2;
  st_.protocol = letter;
  st_.blockSize = (letter == 'x' || letter == 'y') ? 128 : 1024;
  st_.isXModem = letter == 'x' || letter == 'X';
  st_.isYModem = letter == 'y' || letter == 'Y';
  xferOpenWindow();
  if (letter == 'Z') ZmodemPrelude();
  // XModem carries no file information, so totals for the batch would have nowhere to go.
  if (!st_.isXModem) files_->batchTotals(files);
  // The request goes out after the prelude, when the far side has had time to start its receiver.
  // The files then go through the same batch code as the other protocols, which reaches ZModem
  // through the callbacks in zmodem_.
  if (letter == 'Z') ZmodemFrames(*this).sendHexHeader(zm::ZRQINIT, 0);
  int r = XyModemSender(*this).sendBatch(files);
  files_->closeSendFile();
  if (r != 0) {
    xferSendCancel();
    // The message must come before EndWindow, while there is still a window to show it.
    if (st_.cancelled) xferMessage("User Cancelled");
  }
  EndWindow(2);
  RestoreLine();
  running_ = false;
  host_.TransferEvent(false);
  return r == 0 ? 0 : 1;
}

void TransferEngine::ZmodemPrelude() {
  // The auto-start text, then what the far side says until a header starts.
  if (!autoStartText_.empty()) line_.sendPstr(autoStartText_);
  // The pause should count from the moment the start text has left, not from when it was queued.
  line_.serialWriteWait();
  xferWaitSeconds(1);
  for (;;) {
    uint8_t b = 0;
    // The 240 ticks, 4 seconds, start anew for each byte. Silence and a cancel both end the loop,
    // and the send goes on to its next step in either case.
    if (!xferTimedRead(&b, 1, 240)) break;
    if (b == '*') {
      // The '*' is the first byte of the receiver's header, so it goes back for the code that
      // reads that header.
      line_.serialUnread(1);
      break;
    }
    b &= 0x7F;
    host_.TerminalBytes(&b, 1);
  }
}

// Everything in st_ except the debug level is lost here. A caller that needs more must copy it out
// first and put it back afterwards, as the B-Plus calls do.
void TransferEngine::BeginRun() {
  running_ = true;
  host_.TransferEvent(true);
  const int debug = st_.debugLevel;
  st_ = XferState{};
  st_.debugLevel = debug;
  cancelRequest_ = false;
}

// st_ is not cleared, which is what lets the B-Plus state wait here for the host's next packet.
void TransferEngine::EndRun() {
  running_ = false;
  host_.TransferEvent(false);
}

int TransferEngine::bplusEnq() {
  if (running_) return -1;
  // The B-Plus state lives from the ENQ across the host's packets.
  const BplusState keep = st_.b;
  const bool agreed = st_.bplusAgreed;
  BeginRun();
  st_.b = keep;
  st_.bplusAgreed = agreed;
  st_.protocol = 'B';
  const int r = Bplus(*this).bplusEnq();
  EndRun();
  return r;
}

int TransferEngine::bplusStart() {
  // Only a host that was answered on its ENQ starts a packet: a DLE in
  // other text does not hold the terminal for the packet's wait.
  if (running_ || !st_.b.engaged) return -1;
  const BplusState keep = st_.b;
  const bool agreed = st_.bplusAgreed;
  BeginRun();
  st_.b = keep;
  st_.bplusAgreed = agreed;
  st_.protocol = 'B';
  st_.timeoutTenths = static_cast<int16_t>(entry_.receiveTimeout() * 10);
  const int r = Bplus(*this).bplusStart();
  // The host's packet may have led to a transfer in either direction, so both the receive and the
  // send file are closed whatever the result.
  files_->closeReceived();
  files_->closeSendFile();
  xferCloseWindow();
  EndRun();
  return r;
}

// Unlike xferReceive, this changes neither the flow control nor the character format, so there is
// nothing to restore at the end.
int TransferEngine::KermitReceive() {
  if (running_) return 7;
  BeginRun();
  st_.protocol = 'K';
  st_.direction = 'R';
  const int r = Kermit(*this).recsw();
  files_->closeReceived();
  xferCloseWindow();
  EndRun();
  return r == 0 ? 0 : 7;
}

int TransferEngine::kermitSend(const std::string& path) {
  if (running_) return 1;
  BeginRun();
  st_.protocol = 'K';
  st_.direction = 'S';
  st_.retryLimit = entry_.retries() != 0 ? entry_.retries() : 5;
  const int r = Kermit(*this).kermitSend(path);
  files_->closeSendFile();
  xferCloseWindow();
  EndRun();
  return r;
}

// ---- timed reads and the event pump ---------------------------------------------

bool TransferEngine::InputWaiting() {
  // Looks without consuming: one byte is read and put straight back.
  size_t one = 1;
  if (line_.serialRead(one) != nullptr && one == 1) {
    line_.serialUnread(1);
    return true;
  }
  return false;
}

void TransferEngine::WaitForInput(int ticks, int slices) {
  // The line may already hold bytes it has read, and these would not wake a poll on the
  // descriptor, so they are looked for first.
  if (ticks <= 0 || InputWaiting()) return;
  pollfd fds[2];
  nfds_t n = 0;
  if (line_.descriptor() >= 0) {
    // POLLOUT is asked for only while output is pending; an idle line is nearly always writable
    // and would end each wait at once.
    fds[n++] = pollfd{line_.descriptor(),
                      static_cast<short>(POLLIN | (line_.serialWritePending() ? POLLOUT : 0)), 0};
  }
  const int wake = host_.WakeDescriptor();
  if (wake >= 0) fds[n++] = pollfd{wake, POLLIN, 0};
  const int64_t us = TickClock().MicrosFor(static_cast<uint32_t>(ticks));
  // A clock that gives no real time for these ticks gets a look that does not block, and its own
  // Delay then moves it on. In the other case the microseconds are rounded up to whole
  // milliseconds: 16667 in 4 slices is 4166, which becomes 5 ms.
  if (us <= 0) {
    ::poll(fds, n, 0);
    TickClock().Delay(static_cast<uint32_t>(ticks));
    return;
  }
  ::poll(fds, n, static_cast<int>((us / std::max(slices, 1) + 999) / 1000));
}

// A positive sleep waits up to that many ticks for input, unless the program is in the background;
// 0 or less only handles events. Returns 1 once a cancel is asked for, and keeps doing so until
// TakeCancel or a new run clears the request.
int TransferEngine::xferEventPump(int sleep) {
  const uint32_t now = TickCount();
  const bool wait = sleep > 0 && !host_.InBackground();
  // Events are skipped only when a waiting call follows a call without a wait in the same tick,
  // since they were handled a moment ago.
  if (!(sleep > 0 && lastPumpTick_ == now && lastPumpNoWait_)) {
    const TransferEvents ev = host_.PumpEvents();
    if (ev.digit >= 0 && ev.digit <= 9) st_.debugLevel = ev.digit;
    if (ev.cancel) cancelRequest_ = true;
  }
  lastPumpTick_ = now;
  lastPumpNoWait_ = !wait;
  if (!cancelRequest_ && wait) WaitForInput(sleep);
  // Tested after the wait, so a cancel that a signal sets meanwhile is seen in this call.
  if (cancelRequest_) {
    st_.cancelled = 1;
    return 1;
  }
  return 0;
}

// Succeeds only with all the bytes. On false, those that did arrive are already in buf and gone
// from the line. The deadline is tested only when the line is empty, so waiting bytes are taken
// even with 0 ticks.
bool TransferEngine::xferTimedRead(uint8_t* buf, size_t count, uint32_t ticks) {
  // When data never runs out the loop below does not pump, so each 21st call does, and the user
  // can still cancel a fast transfer.
  if (++timedReadCalls_ % 21 == 0 && xferEventPump(0)) return false;
  const uint32_t deadline = TickCount() + ticks;
  size_t got = 0;
  while (got < count) {
    if (st_.cancelled) return false;
    size_t n = count - got;
    const uint8_t* p = line_.serialRead(n);
    if (n > 0) {
      std::copy_n(p, n, buf + got);
      got += n;
      continue;
    }
    // The signed difference stays right when the tick counter wraps: a deadline of 5 seen at
    // 0xFFFFFFFE leaves 7 ticks.
    const int32_t remaining = static_cast<int32_t>(deadline - TickCount());
    if (remaining <= 0) return false;
    // In the last 10 ticks events are not pumped, because handling them could run past the
    // deadline; the cancel flag is then tested directly.
    if (remaining > 10) {
      if (xferEventPump(1)) return false;
    } else {
      if (cancelRequest_) {
        st_.cancelled = 1;
        return false;
      }
      // A deadline counts in whole ticks: waiting in quarters of a tick
      // ends the wait when the tick count reaches it, as the clock sees it.
      WaitForInput(1, 4);
    }
  }
  return true;
}

// A tenth of a second is 6 ticks, so 30 tenths wait 180. A timeout and a cancel both give -2,
// which no byte value can equal; a negative time counts as 0.
int TransferEngine::xferReadByte(int tenths) {
  uint8_t b = 0;
  return xferTimedRead(&b, 1, static_cast<uint32_t>(std::max(tenths, 0)) * 6) ? b : -2;
}

void TransferEngine::xferWaitSeconds(int n) {
  const uint32_t start = TickCount();
  const uint32_t ticks = static_cast<uint32_t>(n) * 60;
  // Unsigned subtraction keeps the elapsed time right when the counter wraps.
  while (TickCount() - start < ticks) {
    // Input is not read here, so only the clock ends each wait.
    host_.PumpEvents();
    const uint32_t left = ticks - (TickCount() - start);
    // Waiting at most 5 ticks at a time keeps events served about 12 times a second.
    const uint32_t step = std::min<uint32_t>(left, 5);
    if (step == 0) break;
    const int64_t us = TickClock().MicrosFor(step);
    if (us <= 0) TickClock().Delay(step);
    else ::poll(nullptr, 0, static_cast<int>((us + 999) / 1000));
  }
}

void TransferEngine::xferStartClock() {
  st_.startDate = MacDateNow();
  st_.startTicks = TickCount();
}

// The run of CANs stops the protocol at the far side. The backspaces then wipe them from the
// command line if a shell is already reading there.
void TransferEngine::xferSendCancel() {
  for (int i = 0; i < 10; ++i) line_.serialPutByte(ctl::CAN);
  for (int i = 0; i < 10; ++i) line_.serialPutByte(ctl::BS);
}

int64_t TransferEngine::xferFreeSpace() { return files_->folder().freeBytes(); }

void TransferEngine::showPendingInput(size_t max) {
  if (max == 0) return;
  // serialRead takes the limit in n and gives back the count it delivered. The bytes are consumed,
  // so no protocol sees them later.
  size_t n = max;
  const uint8_t* p = line_.serialRead(n);
  if (n > 0) host_.TerminalBytes(p, n);
}

void TransferEngine::ServeProgressRequest() {
  if (!progressRequested_) return;
  // Cleared before the display runs, because that pumps events, and a call that came back in here
  // must find nothing to do.
  progressRequested_ = false;
  xferShowProgress(st_.sendPos, st_.fileSize);
}

// ---- the window and messages ------------------------------------------------------

std::string TransferEngine::WindowTitle() const {
  std::string name;
  if (st_.ymodemG) name = "YModem-G ";
  else {
    switch (st_.protocol) {
      case 'Z': case 'z': name = "ZModem "; break;
      case 'Y': case 'y': case 'G': name = "YModem "; break;
      case 'B': name = "CIS B-Plus/QB "; break;
      case 'K': case 'k': name = "Kermit "; break;
      case 'X': name = "XModem-1K "; break;
      default: name = "XModem "; break;
    }
  }
  return name + (st_.direction == 'S' ? "Send" : "Receive");
}

void TransferEngine::Retitle() {
  // The share of the line speed expected from each protocol, used for the time left until a real
  // rate is known. At 9600, 70 percent gives 70 * 96 / 10 = 672 cps.
  int percent = 70;
  if (st_.ymodemG) percent = 95;
  else {
    switch (st_.protocol) {
      case 'Z': case 'z': case 'B': percent = 90; break;
      case 'K': case 'k': percent = 50; break;
      case 'X': case 'Y': case 'y': percent = 80; break;
      default: percent = 70; break;
    }
  }
  st_.estCps = static_cast<int64_t>(percent) * (connectionSpeed() / 100) / 10;
  if (windowOpen_) host_.SetTransferTitle(WindowTitle());
}

void TransferEngine::xferOpenWindow() {
  const std::string note = st_.direction == 'S' ? text(kXferTextsList, 9) : std::string();
  windowOpen_ = true;
  Retitle();
  host_.OpenTransferWindow(WindowTitle(), note);
  // No file kind is 0, so the first progress call resets the bar and shows the check type again.
  lastKind_ = 0;
  lastProgressTick_ = 0;
  xferShowCheckType();
  xferEventPump(0);
}

void TransferEngine::xferCloseWindow() {
  // The Kermit and B-Plus paths call this even when no window was opened, so a closed window must
  // be accepted.
  if (!windowOpen_) return;
  windowOpen_ = false;
  host_.CloseTransferWindow();
}

void TransferEngine::xferSetItem(int item, const std::string& text) {
  if (windowOpen_) host_.SetTransferItem(item, text);
}

// The terminal gets its line even without a window, for example "### Send (Z) name: User
// Cancelled". The pump at the end lets the host show the text and notices a cancel.
void TransferEngine::xferMessage(const std::string& msg) {
  xferSetItem(xferitem::kMessage, msg);
  std::string line = st_.direction == 'S' ? "### Send (" : "### Receive (";
  line += st_.protocol;
  if (st_.protocol == 'B' && st_.bplusAgreed) line += '+';
  if (st_.ymodemG) line += 'g';
  line += ") ";
  line += st_.direction == 'S' ? st_.sendName : st_.rxName;
  line += ": " + msg;
  host_.TerminalLine(line);
  xferEventPump(0);
}

void TransferEngine::xferErrorMessage(int err, const std::string& msg) {
  std::string text = "Error: ";
  // err is an errno value, and 0 leaves out the number and its text. Nothing is put between the
  // bracket and msg, so the caller brings its own separator.
  if (err != 0) text += std::to_string(err) + " (" + std::strerror(err) + ")";
  xferMessage(text + msg);
}

void TransferEngine::xferStatus(const std::string& msg) {
  xferSetItem(xferitem::kMessage, msg);
  xferEventPump(0);
  if (st_.debugLevel > 0) host_.TerminalLine(msg);
}

// The message item goes through xferStatus, so it also reaches the terminal when debugging is on.
// Without a window nothing is shown at all.
void TransferEngine::xferStatusNum(int item, const std::string& msg, int64_t n) {
  if (!windowOpen_) return;
  if (item == xferitem::kMessage) xferStatus(msg + std::to_string(n));
  else xferSetItem(item, msg + std::to_string(n));
}

void TransferEngine::xferCountError() {
  ++st_.errorCount;
  xferSetItem(xferitem::kErrors, std::to_string(st_.errorCount));
}

void TransferEngine::xferShowFile(const std::string& name, const std::string& folder) {
  xferSetItem(xferitem::kName, name);
  xferSetItem(xferitem::kFolder, folder.empty() ? "Unknown" : folder);
}

void TransferEngine::xferShowKind() {
  std::string kind = MacRomanToUtf8(FourCCText(st_.fileType)) + " / " + MacRomanToUtf8(FourCCText(st_.fileCreator));
  switch (st_.fileKind) {
    case 'M': kind += st_.macBinaryII ? " (MacBinary II)" : " (MacBinary)"; break;
    case 'T': kind += " (Text)"; break;
    default: kind += " (Binary)"; break;
  }
  xferSetItem(xferitem::kKind, kind);
}

void TransferEngine::xferShowCheckType() {
  static const char* const kNames[] = {"", "Checksum", "CRC-16", "Checksum-2", "CRC-32"};
  // A check type outside 1 to 4 is shown as blank instead of reading past the table.
  const int t = st_.checkType >= 1 && st_.checkType <= 4 ? st_.checkType : 0;
  xferSetItem(xferitem::kCheck, kNames[t]);
}

void TransferEngine::xferShowProgress(int64_t bytes, int64_t total) {
  if (st_.fileKind != lastKind_) {
    lastKind_ = st_.fileKind;
    if (windowOpen_) host_.SetTransferBar(0, 0);
    xferShowCheckType();
  }
  const uint32_t now = TickCount();
  // The first and last counts are always shown; those between only after more than 50 ticks, so
  // that drawing does not slow the transfer. A skipped call does not pump events either.
  if (!(bytes == 0 || bytes == total || now - lastProgressTick_ > 50)) return;
  lastProgressTick_ = now;
  if (windowOpen_) {
    xferSetItem(xferitem::kBytes, std::to_string(bytes));
    if (total > 0) {
      host_.SetTransferBar(std::min(bytes, total), total);
      xferSetItem(xferitem::kTotal, std::to_string(total));
    } else {
      host_.SetTransferBar(0, 0);
    }
    if (bytes > st_.resumeOffset) {
      const int64_t elapsed = static_cast<int64_t>(now - st_.startTicks);
      std::string time = FormatDuration(elapsed / 60);
      // Bytes from an earlier attempt do not count towards the rate. With a resume offset of
      // 50000, a position of 62000 after 600 ticks is 12000 moved, or 1200 cps.
      const int64_t moved = bytes - st_.resumeOffset;
      const int64_t cps = CpsOf(moved, elapsed);
      // The expected rate stands until the measured one beats it or more than 4000 bytes have
      // moved, so a slow start does not give a wildly long time left. In the example above a total
      // of 98000 leaves 36000 / 1200 = 30 seconds, shown as "0:10 / 0:30".
      if (cps > st_.estCps || moved > 4000) st_.estCps = cps;
      if (total > 0 && st_.estCps > 0) time += " / " + FormatDuration((total - std::min(bytes, total)) / st_.estCps);
      xferSetItem(xferitem::kTime, time);
      xferSetItem(xferitem::kCps, std::to_string(cps) + " cps, " +
                                      std::to_string(EfficiencyOf(cps, connectionSpeed())) + "%");
    }
  }
  // A value below 0 never waits and always handles events, so showing progress does not hold up
  // the data.
  xferEventPump(-1);
}

void TransferEngine::xferLog(const std::string& name, uint32_t startTicks, uint32_t endTicks, int64_t bytes,
                             char dirLetter) {
  LogLine l;
  l.when = std::time(nullptr);
  l.direction = dirLetter;
  l.protocol = std::string(1, st_.protocol);
  if (st_.ymodemG) l.protocol += 'g';
  if (st_.protocol == 'B' && st_.bplusAgreed) l.protocol += '+';
  l.speed = connectionSpeed();
  l.bytes = bytes;
  // The subtraction is done in 32 bits before widening, so a counter that wrapped during the
  // transfer still gives the right length.
  l.ticks = static_cast<int64_t>(endTicks - startTicks);
  l.entry = entryName_;
  l.file = name;
  l.resumed = st_.resumeOffset != 0;
  l.complete = st_.complete;
  // Logging needs a path and a clear bit 2 in the preferences. A log file of its own wins over the
  // folder.
  if ((!logFolder_.empty() || !logFile_.empty()) && !(prefs_.options() & 2)) {
    const std::string path = !logFile_.empty() ? logFile_ : logFolder_ + "/" + text(kXferFileNamesList, 2);
    // O_EXCL makes the open succeed only if this call created the file, and that is when the
    // heading line must be written. Otherwise the second open appends to the existing file. If
    // both fail, the log line is dropped and the window still gets its status.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    std::string out;
    if (fd >= 0) {
      out = text(kXferFileNamesList, 6) + "\n";
    } else {
      fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd >= 0) {
      out += FormatLogLine(l) + "\n";
      // Heading and entry go out in one call, and O_APPEND places them at the end even if another
      // process writes to the same log.
      RawWrite(fd, reinterpret_cast<const uint8_t*>(out.data()), out.size());
      ::close(fd);
    }
  }
  const int64_t cps = CpsOf(l.bytes, l.ticks);
  xferSetItem(xferitem::kCps, std::to_string(cps) + " cps, " + std::to_string(EfficiencyOf(cps, l.speed)) + "%");
  if (windowOpen_) xferMessage(FormatLogStatus(l));
}

}  // namespace terminal
