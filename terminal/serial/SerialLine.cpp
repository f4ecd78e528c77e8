/*
 * Drives one tty. Incoming bytes land in a fixed read buffer that Refill fills and serialRead
 * hands out; outgoing bytes are either written with a bounded wait or kept as a pending rest that
 * later calls offer again. serialPoll is the hub of the receiving side: it reads, feeds the host's
 * screen and capture, spots transfer triggers, and uses polls without data to run its timers. The
 * speed and character-format setters update the dialing entry and the members together, then
 * reapply the whole format to an open port. The port list and the port name must be set before
 * openPort, which looks the name up in that list.
 */
#include "terminal/serial/SerialLine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/files/FileIo.h"
#include "terminal/mac/TickClock.h"
#include "terminal/serial/CustomSpeed.h"

namespace terminal {

const std::array<uint32_t, 13> kSpeedTable = {0,     300,   1200,  2400,  4800,   9600,  14400,
                                              19200, 28800, 38400, 57600, 115200, 230400};

namespace {

constexpr uint8_t kCAN = 24, kDLE = 16, kENQ = 5;
constexpr int kFlowInXon = 2, kFlowOutXon = 4, kFlowInHw = 8, kFlowOutHw = 16;
// How long a single-byte or immediate write waits for the kernel to take
// its bytes before it gives up (milliseconds).
constexpr int kWriteWaitMs = 5000;

speed_t SpeedConstant(uint32_t speed) {
  switch (speed) {
    case 0: return B0;
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    // The marker sends 14400, 28800 and other unlisted rates to SetCustomSpeed.
    default: return static_cast<speed_t>(-1);
  }
}

// An interrupted call counts as "try again" too, so a signal neither drops pending output nor gets
// reported as a read error.
bool IsWouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

// A modem-line request a pseudo-terminal or a plain tty does not support.
bool IsUnsupported(int err) { return err == ENOTTY || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

}  // namespace

SerialLine::SerialLine(ISerialHost& host, DialRec& entry, int16_t inputBufferSize)
    : host_(host), entry_(entry) {
  // Sizes outside 1024 to 30720 fall back to 4096: 1000 gives 4096, 1024 stays as it is.
  const int size = (inputBufferSize < 1024 || inputBufferSize > 30720) ? 4096 : inputBufferSize;
  inputBuffer_.assign(static_cast<size_t>(size), 0);
  outBuf_.reserve(kOutBufferSize);
  accumulator_.reserve(kOutBufferSize);
  clearHistory();
}

SerialLine::~SerialLine() { closePort(); }

// ---- ports --------------------------------------------------------------

void SerialLine::discoverPorts(const std::string& extraPath) {
  setPorts(EnumerateSerialPorts(extraPath));
}

void SerialLine::setPorts(std::vector<SerialPortInfo> ports) {
  if (ports.size() > kMaxPorts) ports.resize(kMaxPorts);
  ports_ = std::move(ports);
}

int SerialLine::currentPort(std::string& name, std::string& path) const {
  name = portName_;
  path.clear();
  for (size_t i = 0; i < ports_.size(); ++i) {
    if (ports_[i].name == portName_) {
      path = ports_[i].path;
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Returns 0 or the errno value it also reported. The old port is closed first, so after a failure
// no port is open. Unsent output meant for the old port is dropped.
int SerialLine::openPort() {
  pending_.clear();
  accumulator_.clear();
  closePort();
  std::string name, path;
  int err = 0;
  if (currentPort(name, path) < 0) {
    err = ENOENT;
  } else {
    // O_NONBLOCK keeps the open from waiting for carrier and lets later reads return at once;
    // O_NOCTTY keeps the port from becoming the program's controlling terminal; O_CLOEXEC keeps
    // child processes from inheriting it.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) err = errno;
    else fd_ = fd;
  }
  if (err != 0) {
    host_.ReportError(err, 5);
    return err;
  }
  // Bytes left over from the previous port must not appear as input from this one, and a cleared
  // lastError_ lets the new port's first error be reported.
  unread_ = readPos_ = 0;
  lastError_ = 0;
  applyLineSettings();
  return 0;
}

void SerialLine::closePort() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// ---- line settings ------------------------------------------------------

void applyFlowBits(termios& t, uint8_t bits);

void MakeLineAttributes(termios& t, int dataBits, char parity, char stopBits, uint8_t flow) {
  // Fully raw: no echo, no canonical mode, no signals, no input or output
  // processing, so every byte value passes unchanged.
  cfmakeraw(&t);
  // Linux keeps the speed bits in c_cflag, so the plain assignment below would wipe them; they are
  // saved here and put back afterwards.
  const speed_t ispeed = cfgetispeed(&t), ospeed = cfgetospeed(&t);
  t.c_cflag = CREAD | HUPCL | CLOCAL | (dataBits == 7 ? CS7 : CS8);
  if (parity == 'E') t.c_cflag |= PARENB;
  if (parity == 'O') t.c_cflag |= PARENB | PARODD;
  if (stopBits == '2') t.c_cflag |= CSTOPB;
  cfsetispeed(&t, ispeed);
  cfsetospeed(&t, ospeed);
  t.c_iflag = IGNBRK;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  // Must come after c_iflag is assigned, or the XON/XOFF bits set here would be lost.
  applyFlowBits(t, flow);
}

// Changes the speed alone and leaves speed_ untouched, which is how sendBreak can find its way
// back to the line's own speed. With `drain`, output already queued leaves at the old speed first.
bool SerialLine::SetSpeed(uint32_t speed, bool drain) {
  if (fd_ < 0) return false;
  const speed_t constant = SpeedConstant(speed);
  if (constant != static_cast<speed_t>(-1)) {
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return false;
    cfsetispeed(&t, constant);
    cfsetospeed(&t, constant);
    return tcsetattr(fd_, drain ? TCSADRAIN : TCSANOW, &t) == 0;
  }
  return SetCustomSpeed(fd_, speed, drain);
}

void applyFlowBits(termios& t, uint8_t bits) {
  t.c_cc[VSTART] = 17;
  t.c_cc[VSTOP] = 19;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (bits & kFlowOutXon) t.c_iflag |= IXON;
  if (bits & kFlowInXon) t.c_iflag |= IXOFF;
  // Linux has one flag for both directions of hardware flow control.
  t.c_cflag &= ~CRTSCTS;
  if (bits & (kFlowInHw | kFlowOutHw)) t.c_cflag |= CRTSCTS;
}

void SerialLine::applyLineSettings() {
  if (fd_ >= 0) {
    termios t{};
    if (tcgetattr(fd_, &t) == 0) {
      MakeLineAttributes(t, dataBits_, parity_, stopBits_, entry_.flowControl());
      const speed_t constant = SpeedConstant(speed_);
      if (constant != static_cast<speed_t>(-1)) {
        cfsetispeed(&t, constant);
        cfsetospeed(&t, constant);
      }
      tcsetattr(fd_, TCSANOW, &t);
      // Runs after tcsetattr because it reads the attributes back from the kernel and replaces
      // only the speed; the format just set is kept.
      if (constant == static_cast<speed_t>(-1)) SetCustomSpeed(fd_, speed_, false);
    }
  }
  host_.StatusChanged();
}

void SerialLine::LoadEntrySettings() {
  const uint32_t speed = entrySpeed(entry_);
  // Index 3 is 2400, the speed used when the entry holds one the table lacks. The loop starts at
  // 1, so the 0 in the table is not matched.
  int index = 3;
  for (int i = 1; i <= 12; ++i) {
    if (kSpeedTable[i] == speed) index = i;
  }
  speedIndex_ = index;
  speed_ = kSpeedTable[index];
  dataBits_ = entry_.dataBits() == '7' ? 7 : 8;
  parity_ = (entry_.parity() == 'E' || entry_.parity() == 'O') ? entry_.parity() : 'N';
  stopBits_ = (entry_.stopBits() == '2' || entry_.stopBits() == '5') ? entry_.stopBits() : '1';
  // The value 1 is rewritten as 6, which is kFlowInXon | kFlowOutXon, because applyFlowBits tests
  // single bits and has no meaning for bit 1. The entry is not marked changed by this.
  if (entry_.flowControl() == 1) entry_.set_flowControl(6);
  applyLineSettings();
}

// Affects only the open line. The entry keeps its own flow bits, so the next applyLineSettings
// brings those back; setEntryFlow is the call that changes both.
void SerialLine::setFlowControl(uint8_t bits) {
  if (fd_ < 0) return;
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return;
  applyFlowBits(t, bits);
  tcsetattr(fd_, TCSANOW, &t);
}

void SerialLine::setEntryFlow(uint8_t bits) {
  if (bits == 1) bits = kFlowInXon | kFlowOutXon;
  if (entry_.flowControl() != bits) entryChanged_ = true;
  entry_.set_flowControl(bits);
  setFlowControl(bits);
}

void SerialLine::setLineSpeed(uint32_t speed) {
  int index = 3;
  for (int i = 1; i <= 12; ++i) {
    if (kSpeedTable[i] == speed) index = i;
  }
  speed_ = kSpeedTable[index];
  speedIndex_ = index;
  // Compares with the table's speed, not the requested one: asking for 12345 stores 2400 and marks
  // the entry changed only if it held something else.
  if (entrySpeed(entry_) != speed_) entryChanged_ = true;
  setEntrySpeed(entry_, speed_);
  applyLineSettings();
}

void SerialLine::setDataBits(char bits) {
  const char stored = bits == '7' ? '7' : '8';
  if (entry_.dataBits() != stored) entryChanged_ = true;
  entry_.set_dataBits(stored);
  dataBits_ = stored == '7' ? 7 : 8;
  applyLineSettings();
}

void SerialLine::setStopBits(char bits) {
  const char stored = (bits == '2' || bits == '5') ? bits : '1';
  if (entry_.stopBits() != stored) entryChanged_ = true;
  entry_.set_stopBits(stored);
  stopBits_ = stored;
  applyLineSettings();
}

void SerialLine::setParity(char parity) {
  const char stored = (parity == 'E' || parity == 'O') ? parity : 'N';
  if (entry_.parity() != stored) entryChanged_ = true;
  entry_.set_parity(stored);
  parity_ = stored;
  applyLineSettings();
}

void SerialLine::setEcho(bool on) {
  const uint8_t stored = on ? 1 : 0;
  if (entry_.echo() != stored) entryChanged_ = true;
  entry_.set_echo(stored);
  applyLineSettings();
}

// Zero forces 8 data bits, any other value restores. The entry is not touched, so the override is
// temporary: a 7E line becomes 8N, and serialPoll restores 7E once the line has been quiet for
// more than 240 ticks.
void SerialLine::forceEightBits(int restore) {
  if (restore == 0) {
    // A second request while forced keeps the values saved first, so the
    // restore brings back the line's own format, not the forced one.
    if (!forced8_) {
      savedDataBits_ = dataBits_;
      savedParity_ = parity_;
    }
    forced8_ = true;
    if (dataBits_ != 8) {
      dataBits_ = 8;
      parity_ = 'N';
      applyLineSettings();
    }
    return;
  }
  // A saved value of 0 data bits means nothing was saved, so a restore without an earlier force
  // changes nothing. The settings are reapplied only if the format really differs.
  if (savedDataBits_ != 0 && (savedDataBits_ != dataBits_ || savedParity_ != parity_)) {
    dataBits_ = savedDataBits_;
    parity_ = savedParity_;
    applyLineSettings();
  }
  savedDataBits_ = 0;
  forced8_ = false;
}

// ---- reading ------------------------------------------------------------

bool SerialLine::Refill() {
  // Overwrites the buffer from its start, so it may only run once every byte has been handed out;
  // serialRead checks that unread_ is 0 first.
  lastReadCount_ = 0;
  const ssize_t n = ::read(fd_, readBuf_.data(), readBuf_.size());
  if (n <= 0) {
    unread_ = 0;
    // A non-blocking tty with nothing to read says EAGAIN; 0 means the line
    // was hung up (the device went away or the peer closed).
    const int err = n == 0 ? EIO : (IsWouldBlock(errno) ? 0 : errno);
    // A lasting error is reported once, not on every poll. A read that brings data, or merely
    // finds none, clears lastError_, so the same error can be reported again later.
    if (err != 0 && err != lastError_) host_.ReportError(err, 3);
    lastError_ = err;
    return false;
  }
  lastError_ = 0;
  const size_t got = static_cast<size_t>(n);
  stats_.largestRead = std::max(stats_.largestRead, got);
  ++stats_.reads;
  stats_.totalBytes += got;
  stats_.average = stats_.totalBytes / stats_.reads;
  lastDataTick_ = TickCount();
  readPos_ = 0;
  unread_ = got;
  lastReadCount_ = static_cast<uint32_t>(got);
  return true;
}

// `count` is the limit on entry and the number delivered on return; null comes with 0. The pointer
// leads into the read buffer and holds only until the next refill. Leftovers are never joined with
// new data: with 5 bytes unread, a request for 400 yields those 5.
const uint8_t* SerialLine::serialRead(size_t& count) {
  if (unread_ == 0 && fd_ >= 0) Refill();
  const size_t n = std::min(count, unread_);
  count = n;
  if (n == 0) return nullptr;
  const uint8_t* p = readBuf_.data() + readPos_;
  readPos_ += n;
  unread_ -= n;
  return p;
}

// Steps back over bytes already handed out, so the next serialRead delivers them again. The limit
// is readPos_, the number handed out since the last refill.
void SerialLine::serialUnread(size_t n) {
  n = std::min(n, readPos_);
  readPos_ -= n;
  unread_ += n;
}

bool SerialLine::serialPoll() {
  size_t count = kReadSize;
  const uint8_t* bytes = serialRead(count);
  const uint32_t now = TickCount();
  std::vector<uint8_t> captured;
  if (count > 0) {
    dataArrived_ = true;
    if (throughputRequested_ && !throughputRunning_) {
      throughputRunning_ = true;
      throughputStart_ = now;
      throughputBytes_ = 0;
    }
    // Stripping bit 7 affects the trigger test and the captured bytes; the screen is given the
    // bytes as they were read.
    const bool strip = entry_.termFlags() & 1;
    const bool bplus = entry_.xferFlags() & 8;
    for (size_t k = 0; k < count; ++k) {
      const uint8_t c = strip ? (bytes[k] & 0x7F) : bytes[k];
      // lastSeen_ survives between polls, so a '*' that ends one read and a CAN that opens the
      // next still count as a trigger.
      const bool zmodem = c == kCAN && lastSeen_ == '*';
      if (zmodem || (bplus && (c == kDLE || c == kENQ))) {
        // The byte right before a trigger is not shown (for ZModem, the
        // '*' of the header); a trigger that opens the read shows nothing.
        const size_t shown = k > 0 ? k - 1 : 0;
        if (shown > 0) host_.ToScreen(bytes, shown);
        // Hands back everything after the trigger before a transfer starts, so the next reader
        // begins right behind it. With 10 bytes read and the trigger at k = 4, 3 are shown and 5
        // go back.
        serialUnread(count - k - 1);
        lastSeen_ = c;
        if (!captured.empty() && host_.CaptureByChars()) {
          if (!host_.CaptureChars(captured.data(), captured.size())) {
            host_.CloseCapture();
            host_.ReportError(EIO, 7);
          }
        }
        if (zmodem) host_.StartZmodemReceive();
        else if (c == kDLE) host_.BplusStart();
        else if (k == count - 1) host_.BplusEnq();
        wasScrolledBack_ = host_.ViewScrolledBack();
        return true;
      }
      // Line feeds are left out of the capture but still reach the screen.
      if (c != 10) captured.push_back(c);
      lastSeen_ = c;
    }
    host_.ToScreen(bytes, count);
    if (throughputRunning_) {
      throughputBytes_ += count;
      throughputLast_ = now;
    }
  } else {
    if (host_.WaitingForControlEcho() && now - lastDataTick_ > 20) host_.EndControlEchoWait();
    // After 60 ticks without data the measurement ends. Time runs to the last byte, not to now, so
    // the quiet spell does not lower the rate: 9600 bytes in 600 ticks give 960 cps. A burst
    // within one tick reports 0 instead of dividing by zero.
    if (throughputRunning_ && now - throughputLast_ > 59) {
      host_.Beep(7);
      const uint32_t ticks = throughputLast_ - throughputStart_;
      const size_t cps = ticks == 0 ? 0 : throughputBytes_ * 60 / ticks;
      const std::string text = "### " + std::to_string(throughputBytes_) + " chars, " +
                               std::to_string(ticks / 60) + " secs, " + std::to_string(cps) +
                               " cps\r\n";
      host_.ToScreen(reinterpret_cast<const uint8_t*>(text.data()), text.size());
      throughputRunning_ = throughputRequested_ = false;
    }
    const bool scrolledBack = host_.ViewScrolledBack();
    // If the view became scrolled back since the last poll, the flag is dropped at once, and the
    // quiet-line step below does not run for that data.
    if (dataArrived_ && scrolledBack && !wasScrolledBack_) dataArrived_ = false;
    if (dataArrived_ && now - lastDataTick_ > 240) {
      dataArrived_ = false;
      forceEightBits(1);
      if (scrolledBack) host_.Beep(4);
    }
  }
  wasScrolledBack_ = host_.ViewScrolledBack();
  if (!captured.empty() && host_.CaptureByChars()) {
    if (!host_.CaptureChars(captured.data(), captured.size())) {
      host_.CloseCapture();
      host_.ReportError(EIO, 7);
    }
  }
  return count > 0;
}

// Reads and discards input until `ticks` pass without a byte, a key is pressed, or 1200 ticks have
// gone by in all. The last limit ends the wait on a line that never falls silent. Nothing read
// here reaches the screen or the capture.
void SerialLine::waitForQuiet(uint32_t ticks) {
  const uint32_t start = TickCount();
  uint32_t lastByte = start;
  while (true) {
    size_t count = kReadSize;
    serialRead(count);
    const uint32_t now = TickCount();
    if (count > 0) lastByte = now;
    if (now - lastByte >= ticks || now - start >= 1200 || host_.KeyPressed()) return;
    TickClock().Delay(1);
  }
}

// ---- writing ------------------------------------------------------------

void SerialLine::addToHistory(const uint8_t* bytes, size_t n) {
  // A ring: after 300 bytes the next position is 44, which is also where the oldest kept byte
  // sits.
  for (size_t i = 0; i < n; ++i) {
    history_[historyPos_] = bytes[i];
    historyPos_ = (historyPos_ + 1) % kHistorySize;
  }
}

bool SerialLine::WriteAll(const uint8_t* bytes, size_t n) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd_, bytes + done, n - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && !IsWouldBlock(errno)) return false;
    pollfd p{fd_, POLLOUT, 0};
    // The limit applies to each wait, not to the whole write: every time the line becomes writable
    // and takes some bytes, the next wait starts afresh. On giving up, the bytes already taken
    // stay sent.
    if (::poll(&p, 1, kWriteWaitMs) <= 0) return false;
  }
  return true;
}

bool SerialLine::serialPutByte(uint8_t byte) {
  // Recorded before the write, so the history also shows a byte the line refused. The block and
  // immediate writes below do not add to it.
  addToHistory(&byte, 1);
  return WriteAll(&byte, 1);
}

bool SerialLine::sendPstr(std::string_view text) {
  // A byte the line would not take within the wait means the line is stalled
  // (flow-controlled off or gone): the rest is not offered, so one answer
  // does not hold the program for a wait per byte.
  for (unsigned char c : text) {
    if (!serialPutByte(c)) return false;
  }
  return true;
}

// True means nothing is left to offer, not that everything was sent: a closed port or a hard error
// discards the rest and also returns true, which ends the callers' wait loops.
bool SerialLine::WritePendingOnce() {
  if (fd_ < 0) pending_.clear();  // the port was closed: nothing can take the rest
  if (pending_.empty()) return true;
  const ssize_t w = ::write(fd_, pending_.data(), pending_.size());
  if (w > 0) pending_.erase(pending_.begin(), pending_.begin() + w);
  else if (w < 0 && !IsWouldBlock(errno)) pending_.clear();  // the line is gone
  return pending_.empty();
}

bool SerialLine::serialWriteWait() {
  host_.ServeProgressRequest();
  while (!pending_.empty() && !host_.TransferCancelled()) {
    if (WritePendingOnce()) break;
    host_.PumpTransferEvents(2);
  }
  // True here means bytes are still pending, as after a cancelled transfer; this is the opposite
  // sense of WritePendingOnce.
  return !pending_.empty();
}

// Waits for the previous block to go, then takes this one and offers it once. A return of 0 means
// accepted, not sent: if the kernel takes 300 of 520 bytes, 220 stay pending for later calls. A
// cancelled transfer gives -1 and the new block is not taken.
int SerialLine::serialWriteBlock(const uint8_t* bytes, size_t length) {
  if (fd_ < 0) {
    pending_.clear();
    return -1;
  }
  while (!pending_.empty() && !host_.TransferCancelled()) {
    if (WritePendingOnce()) break;
    host_.PumpTransferEvents(2);
  }
  if (host_.TransferCancelled() || !pending_.empty()) return -1;
  // Copied, so the caller may reuse its buffer while part of the block is still pending.
  outBuf_.assign(bytes, bytes + length);
  host_.ServeProgressRequest();
  pending_ = outBuf_;
  WritePendingOnce();
  return 0;
}

bool SerialLine::serialWriteNow(const uint8_t* bytes, size_t length) {
  // Any unsent rest of an earlier block is thrown away, so these bytes go out ahead of it rather
  // than behind it.
  pending_.clear();
  outBuf_.assign(bytes, bytes + length);
  return WriteAll(outBuf_.data(), outBuf_.size());
}

void SerialLine::putOutByte(uint8_t byte) {
  accumulator_.push_back(byte);
  if (accumulator_.size() >= threshold_) flushOutBuf();
}

void SerialLine::flushOutBuf() {
  if (!accumulator_.empty()) serialWriteBlock(accumulator_.data(), accumulator_.size());
  accumulator_.clear();
  // A new threshold takes effect only after a flush, never in the middle of a block:
  // setOutThreshold(128) with 200 bytes gathered still lets this block grow to its old limit, and
  // the following ones go out at 128.
  threshold_ = nextThreshold_;
}

// ---- breaks and modem lines ---------------------------------------------

void SerialLine::sendBreak(int length) {
  if (fd_ < 0) return;
  const int sim = host_.BreakSim();
  if (sim <= 40) {
    if (tcsendbreak(fd_, length) != 0 && !IsUnsupported(errno)) {
      host_.ReportErrorText(errno, "in tcsendbreak");
    }
    return;
  }
  // Above 40, the preference is a line speed at which a zero byte imitates a break. Its start bit
  // and zero data bits hold the line low: at 300 with 8 data bits, 9 bit times make 30 ms.
  SetSpeed(static_cast<uint32_t>(sim), false);
  TickClock().Delay(1);
  const uint8_t nul = 0;
  WriteAll(&nul, 1);
  TickClock().Delay(1);
  // Draining first matters: restoring the speed while the zero byte is still queued would send it
  // at full speed, too short to pass for a break.
  SetSpeed(speed_, true);
}

void SerialLine::dropDtr() {
  if (fd_ < 0) return;
  int bits = TIOCM_DTR;
  ioctl(fd_, TIOCMBIC, &bits);  // a pseudo-terminal refuses this; not an error
}

void SerialLine::raiseDtr() {
  if (fd_ < 0) return;
  int bits = TIOCM_DTR;
  ioctl(fd_, TIOCMBIS, &bits);
}

// ---- diagnostics --------------------------------------------------------

void SerialLine::clearHistory() {
  // Positions not yet written show this filler in the dump.
  history_.fill(0xDA);
  historyPos_ = 0;
}

std::string SerialLine::writeDumpFile(const std::string& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[32], clock[32];
  // A file name cannot hold '/', so the date is written with '-'.
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  std::strftime(clock, sizeof clock, "%H:%M", &local);
  std::string time = clock;
  for (size_t i = 2; i <= 3 && i < time.size(); ++i) {
    if (time[i] == ':') {
      // The colon becomes a semicolon, so 14:05 appears as 14;05. Names go down to the minute
      // only, so two dumps within one minute get the same name.
      time[i] = ';';
      break;
    }
  }
  const std::string path = platform::JoinPath(folder, std::string("QDump ") + date + " " + time);
  std::vector<uint8_t> data;
  const std::string head1 = "---Serial input buffer:--------\r";
  const std::string head2 = "----------------  output history buffer:\r";
  data.insert(data.end(), head1.begin(), head1.end());
  data.insert(data.end(), inputBuffer_.begin(), inputBuffer_.end());
  data.insert(data.end(), head2.begin(), head2.end());
  // Written in array order, not by age: once the ring has wrapped, the oldest byte is at
  // historyPos_ and not at the start.
  data.insert(data.end(), history_.begin(), history_.end());
  return platform::ReplaceFileAtomically(path, data) ? path : std::string();
}

// Each call covers the time since the previous one, as the counters restart; readStatistics looks
// without resetting.
ReadStatistics SerialLine::showReadStatistics() {
  ReadStatistics s = stats_;
  stats_ = {};
  return s;
}

}  // namespace terminal
