/*
 * Simulates a modem behind two pseudo-terminals, one for AT commands and one for data, which a
 * client opens like serial ports. Start opens both and starts one thread; it gathers bytes into
 * command lines, and Handle answers each line from the faults, the added handlers, the answerers
 * or the built-in state, in that order. Other threads change the state, faults and handlers under
 * m_, while writeM_ keeps each write to the AT port in one piece. Answers are built first and
 * written after m_ is released. Unplug ends the thread before it closes the descriptors.
 */
#include "tools/modem-sim/AtModem.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/devices/DeviceList.h"

namespace modemsim {
namespace {

// On failure the descriptors opened so far stay in master and slave, so the caller has to close
// them; Start does so with CloseFds.
bool OpenPty(int& master, int& slave, std::string& path) {
  master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
  char name[128];
  if (::ptsname_r(master, name, sizeof name) != 0) return false;
  path = name;
  // The simulator keeps the slave open itself, so the master does not see a
  // hang-up while no client has the port open.
  slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) return false;
  // Raw mode turns off the terminal's own echo and its translation of carriage returns, so that
  // clients see just the bytes the simulator writes.
  termios tio{};
  ::tcgetattr(slave, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(slave, TCSANOW, &tio);
  // The master does not block, so a full buffer shows up as EAGAIN, which Write waits out.
  int fl = ::fcntl(master, F_GETFL);
  ::fcntl(master, F_SETFL, fl | O_NONBLOCK);
  return true;
}

// A string shorter than the prefix does not match, and an empty prefix matches every string, so a
// fault set for "" applies to whatever command comes next.
bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The Luhn check digit of a digit string.
char LuhnDigit(const std::string& digits) {
  int sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    int d = digits[i] - '0';
    // Doubles the second, fourth and further even places, which is the Luhn rule when the digits
    // without the check digit are even in number, such as the 14 of an IMEI. For 7992739871 the
    // plain digits give 39 and the doubled ones 28 (8 becomes 16, then 7), in all 67.
    if (i % 2 == 1) {
      d *= 2;
      if (d > 9) d -= 9;
    }
    sum += d;
  }
  // 67 gives 3. The outer remainder is for sums such as 70, where 10 - 0 would otherwise yield the
  // character after '9'.
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

}  // namespace

AtModem::AtModem() = default;

AtModem::~AtModem() { Unplug(); }

bool AtModem::Start() {
  if (!OpenPty(atMaster_, atSlave_, atPath_) || !OpenPty(dataMaster_, dataSlave_, dataPath_)) {
    CloseFds();
    return false;
  }
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  {
    std::lock_guard<std::mutex> lock(m_);
    // Set before the thread starts, because WaitForCommands gives up at once while it is false.
    running_ = true;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

bool AtModem::Running() const {
  std::lock_guard<std::mutex> lock(m_);
  return running_;
}

void AtModem::CloseFds() {
  for (int* fd : {&atMaster_, &atSlave_, &dataMaster_, &dataSlave_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// Can be called again, and the destructor does so: descriptors are set to -1 and a joined thread
// is not joined twice. The devices go first, then the thread is woken through the eventfd and
// joined, and only then are the descriptors it polls closed.
void AtModem::Unplug() {
  Unregister();
  if (thread_.joinable()) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    thread_.join();
  }
  {
    // A Write from another thread either finishes before the close or finds atMaster_ at -1 and
    // writes nothing.
    std::lock_guard<std::mutex> w(writeM_);
    CloseFds();
  }
  if (wakeFd_ >= 0) ::close(wakeFd_);
  wakeFd_ = -1;
  std::lock_guard<std::mutex> lock(m_);
  running_ = false;
  cv_.notify_all();
}

// Needs a successful Start, which sets the two paths. When only one device can be registered the
// result is false, but that one is still remembered so that Unregister removes it.
bool AtModem::Register(const std::string& folder, const std::string& name, const std::string& description,
                       const std::string& pid) {
  std::string at = platform::RegisterSimulatedDevice(
      folder, name + "-at",
      {{"kind", "usb-interface"},
       {"hardware_id", "USB\\VID_1614&PID_" + pid + "&MI_02"},
       {"description", description},
       {"tty", atPath_}});
  std::string data = platform::RegisterSimulatedDevice(
      folder, name + "-data",
      {{"kind", "usb-interface"},
       {"hardware_id", "USB\\VID_1614&PID_" + pid + "&MI_00"},
       {"description", "USB Modem"},
       {"friendly_name", "Orvo USB Modem"},
       {"tty", dataPath_}});
  if (!at.empty()) registered_.push_back(at);
  if (!data.empty()) registered_.push_back(data);
  return !at.empty() && !data.empty();
}

bool AtModem::RegisterDiagnosticsIds(const std::string& folder, const std::string& name) {
  struct Interface {
    const char* suffix;
    const char* number;
    const char* description;
    std::string tty;
  };
  const Interface interfaces[] = {
      {"-diag-modem", "00", "USB Wireless Modem", dataPath_},
      {"-diag-application", "01", "USB Wireless Application", atPath_},
      {"-diag-diagnostics", "02", "USB Wireless Diagnostics", ""},
  };
  bool all = true;
  // A failure does not end the loop, so the other interfaces are still registered. The diagnostics
  // interface has no path here and is registered without a tty field.
  for (const Interface& i : interfaces) {
    std::vector<std::pair<std::string, std::string>> fields = {
        {"kind", "usb-interface"},
        {"hardware_id", std::string("USB\\VID_201E&PID_1001&MI_") + i.number},
        {"description", i.description}};
    if (!i.tty.empty()) fields.emplace_back("tty", i.tty);
    const std::string path = platform::RegisterSimulatedDevice(folder, name + i.suffix, fields);
    if (path.empty()) all = false;
    else registered_.push_back(path);
  }
  return all;
}

void AtModem::Unregister() {
  for (const auto& p : registered_) platform::UnregisterSimulatedDevice(p);
  registered_.clear();
}

void AtModem::AddCommandHandler(AtCommandHandler handler) {
  std::lock_guard<std::mutex> lock(m_);
  handlers_.push_back(std::move(handler));
}

void AtModem::SetByteFilter(ByteFilter filter) {
  std::lock_guard<std::mutex> lock(m_);
  byteFilter_ = std::move(filter);
}

void AtModem::WriteReply(const AtReply& reply) {
  std::string out;
  for (const auto& l : reply.lines) out += "\r\n" + l + "\r\n";
  for (const auto& a : reply.after) out += "\r\n" + a + "\r\n";
  if (!out.empty()) Write(out);
}

AtModemState AtModem::State() {
  std::lock_guard<std::mutex> lock(m_);
  return state_;
}

// The change runs with m_ held, so it must not call State, SetFault or another method that takes
// m_; std::mutex cannot be locked twice by one thread.
void AtModem::Update(const std::function<void(AtModemState&)>& change) {
  std::lock_guard<std::mutex> lock(m_);
  change(state_);
}

void AtModem::Announce() {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(m_);
    if (!state_.radioOn) return;
    lines = NetworkAnnouncement(state_.network, state_.rssi, state_.operatorName);
  }
  std::string out;
  for (const auto& l : lines) out += "\r\n" + l + "\r\n";
  Write(out);
}

// Holds writeM_ for the whole text, so an injected line cannot land in the middle of an answer.
// Short writes go on from where they stopped, and a full buffer is waited for in steps of 100 ms.
void AtModem::Write(const std::string& bytes) {
  std::lock_guard<std::mutex> w(writeM_);
  size_t done = 0;
  while (done < bytes.size() && atMaster_ >= 0) {
    ssize_t n = ::write(atMaster_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{atMaster_, POLLOUT, 0};
      ::poll(&p, 1, 100);
      continue;
    }
    break;
  }
  written_ += done;
}

uint64_t AtModem::BytesWritten() const {
  std::lock_guard<std::mutex> w(const_cast<std::mutex&>(writeM_));
  return written_;
}

void AtModem::Inject(const std::string& line) { Write("\r\n" + line + "\r\n"); }

void AtModem::InjectIntoAnswer(const std::string& commandPrefix, const std::string& line) {
  std::lock_guard<std::mutex> lock(m_);
  injections_.emplace_back(commandPrefix, line);
}

void AtModem::WriteRaw(const std::string& bytes) { Write(bytes); }

// The fault hits the next commands that start with the prefix, upper or lower case alike. times
// counts them: with 2, the second match removes the entry. value is the error number for CmeError
// and CmsError and the milliseconds for Delay.
void AtModem::SetFault(const std::string& commandPrefix, Fault fault, int times, int value) {
  std::lock_guard<std::mutex> lock(m_);
  faults_.push_back({commandPrefix, fault, times, value});
}

void AtModem::ClearFaults() {
  std::lock_guard<std::mutex> lock(m_);
  faults_.clear();
  injections_.clear();
}

void AtModem::ReleaseHeld() {
  std::deque<std::string> held;
  {
    std::lock_guard<std::mutex> lock(m_);
    // Taken out under the lock and written after it, in the order in which the answers were held
    // back.
    held.swap(held_);
  }
  for (const auto& h : held) Write(h);
}

size_t AtModem::HeldAnswers() {
  std::lock_guard<std::mutex> lock(m_);
  return held_.size();
}

std::vector<std::string> AtModem::Commands() {
  std::lock_guard<std::mutex> lock(m_);
  return commands_;
}

void AtModem::ClearCommands() {
  std::lock_guard<std::mutex> lock(m_);
  commands_.clear();
}

// True only when n commands have arrived. Unplug ends the wait early, and the count is then
// checked again.
bool AtModem::WaitForCommands(size_t n, int timeoutMs) {
  std::unique_lock<std::mutex> lock(m_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return commands_.size() >= n || !running_; }) &&
         commands_.size() >= n;
}

void AtModem::Run() {
  std::string line;
  char buf[512];
  for (;;) {
    pollfd fds[3] = {{atMaster_, POLLIN, 0}, {dataMaster_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    int n = ::poll(fds, 3, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[2].revents) break;
    if (fds[1].revents & POLLIN) {
      // The data port: what the host sends there goes to the data handler
      // (the dial dialogue), or is dropped.
      const ssize_t r = ::read(dataMaster_, buf, sizeof buf);
      std::function<std::string(const std::string&)> handler;
      {
        std::lock_guard<std::mutex> lock(m_);
        // Copied so that the handler runs without m_ and may itself call methods that lock it.
        handler = dataHandler_;
      }
      if (r > 0 && handler) WriteData(handler(std::string(buf, static_cast<size_t>(r))));
    }
    if (!(fds[0].revents & POLLIN)) {
      // A hang-up makes poll return at once each time; waiting up to 20 ms on the wake descriptor
      // keeps the loop from spinning and still lets Unplug through quickly.
      if (fds[0].revents & (POLLHUP | POLLERR)) {
        pollfd w{wakeFd_, POLLIN, 0};
        ::poll(&w, 1, 20);
      }
      continue;
    }
    ssize_t got = ::read(atMaster_, buf, sizeof buf);
    if (got <= 0) continue;
    bool echo, charEcho;
    ByteFilter filter;
    {
      std::lock_guard<std::mutex> lock(m_);
      // Copied once per read, so all bytes of one read share the same echo settings and filter.
      echo = state_.echo;
      charEcho = state_.charEcho;
      filter = byteFilter_;
    }
    for (ssize_t i = 0; i < got; ++i) {
      char c = buf[i];
      if (filter && filter(c)) continue;
      if (bodyHandler_) {
        // A message body: every byte up to 0x1A (send) or ESC (cancel).
        if (c != 0x1A && c != 0x1B) {
          if (body_.size() < 65536) body_ += c;
          continue;
        }
        // Moved out and cleared before the call, so the bytes after this one are command text
        // again. The handler learns from its second argument whether ESC cancelled the body.
        auto handler = std::move(bodyHandler_);
        bodyHandler_ = nullptr;
        std::string body;
        body.swap(body_);
        WriteReply(handler(body, c == 0x1B));
        continue;
      }
      if (echo && charEcho) Write(std::string(1, c));
      if (c == '\r') {
        if (echo && !charEcho) Write(line + "\r");
        // A carriage return ends a command and line feeds are skipped, so "AT\r\n" is one command
        // and an empty line is none.
        if (!line.empty()) Handle(line);
        line.clear();
      } else if (c != '\n' && c != 0 && c != 0x1A && c != 0x1B) {  // no body pending: ignored
        if (line.size() < 4096) line += c;
      }
    }
  }
}

void AtModem::Handle(const std::string& command) {
  std::vector<std::string> after;
  std::vector<std::string> lines;
  Fault fault = Fault::None;
  int cme = 0;
  std::string inject;
  bool hasInject = false;
  {
    std::lock_guard<std::mutex> lock(m_);
    commands_.push_back(command);
    // The first matching fault in the order of adding wins, and only that one is counted down.
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
      if (StartsWith(Upper(command), Upper(it->prefix))) {
        fault = it->fault;
        cme = it->cme;
        if (--it->times <= 0) faults_.erase(it);
        break;
      }
    }
    for (auto it = injections_.begin(); it != injections_.end(); ++it) {
      if (StartsWith(Upper(command), Upper(it->first))) {
        inject = it->second;
        hasInject = true;
        injections_.erase(it);
        break;
      }
    }
  }
  // Waiters wake before the answer is written, so a return from WaitForCommands does not mean that
  // the client has its answer.
  cv_.notify_all();
  switch (fault) {
    case Fault::Drop:
      return;
    case Fault::Garble:
      Write(std::string("\r\n\x01\xfe" "garbled\0\x7f", 12) + "\r\xff\r\n");
      return;
    case Fault::Error:
      // The error faults answer without asking a handler or Answer, so the command changes no
      // state.
      lines = {"ERROR"};
      break;
    case Fault::CmeError:
      lines = {"+CME ERROR: " + std::to_string(cme)};
      break;
    case Fault::CmsError:
      lines = {"+CMS ERROR: " + std::to_string(cme)};
      break;
    default: {
      std::vector<AtCommandHandler> handlers;
      {
        std::lock_guard<std::mutex> lock(m_);
        // Called from a copy without m_, so handlers may use State or Update. The first that
        // returns true wins; all get the same reply object, so one that declines should leave it
        // untouched.
        handlers = handlers_;
      }
      AtReply reply;
      bool handled = false;
      for (const auto& h : handlers) {
        if ((handled = h(command, reply))) break;
      }
      // The command wants a message body: only the prompt is sent now, and Run gathers the bytes
      // that follow and sends the handler's reply.
      if (handled && reply.onBody) {
        bodyHandler_ = std::move(reply.onBody);
        body_.clear();
        Write("\r\n> ");
        return;
      }
      if (handled) {
        lines = std::move(reply.lines);
        after = std::move(reply.after);
      } else {
        lines = Answer(command, after);
      }
      break;
    }
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    out += "\r\n" + lines[i] + "\r\n";
    // An injected line goes behind the first line of a longer answer, so for AT+CSQ it stands
    // between "+CSQ: 31,99" and "OK". An answer of one line gets it in front instead.
    if (hasInject && i == 0 && lines.size() > 1) {
      out += "\r\n" + inject + "\r\n";
      hasInject = false;
    }
  }
  if (hasInject) out.insert(0, "\r\n" + inject + "\r\n");
  for (const auto& a : after) out += "\r\n" + a + "\r\n";
  // Sleeps on the simulator's only thread, so later commands and the data port wait as well.
  if (fault == Fault::Delay) std::this_thread::sleep_for(std::chrono::milliseconds(cme));
  if (fault == Fault::Hold) {
    std::lock_guard<std::mutex> lock(m_);
    // The command has already taken effect; only its answer waits for ReleaseHeld.
    held_.push_back(out);
    return;
  }
  Write(out);
}

void AtModem::SetDataHandler(std::function<std::string(const std::string&)> handler) {
  std::lock_guard<std::mutex> lock(m_);
  dataHandler_ = std::move(handler);
}

void AtModem::WriteData(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && dataMaster_ >= 0) {
    const ssize_t n = ::write(dataMaster_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void AtModem::AddAnswerer(Answerer answerer) {
  std::lock_guard<std::mutex> lock(m_);
  answerers_.push_back(std::move(answerer));
}

std::vector<std::string> AtModem::Answer(const std::string& raw, std::vector<std::string>& after) {
  std::lock_guard<std::mutex> lock(m_);
  // Asked before the built-in commands, so an answerer can replace one. Unlike the handlers,
  // answerers run with m_ held and must not call methods that lock it.
  for (const auto& answerer : answerers_) {
    std::vector<std::string> lines;
    if (answerer(raw, lines)) return lines;
  }
  AtModemState& s = state_;
  const std::string c = Upper(raw);
  const bool wcdma = s.netType == "WCDMA";
  auto ok = [](std::vector<std::string> v) {
    v.push_back("OK");
    return v;
  };
  // The number is read from raw at an offset found in the upper-case copy, which works because
  // Upper keeps the length. Text that is no number gives 0.
  auto value = [&](const std::string& prefix) { return std::atoi(raw.c_str() + prefix.size()); };
  if (c == "AT") return {"OK"};
  if (c == "ATE0" || c == "ATE1") {
    s.echo = c == "ATE1";
    return {"OK"};
  }
  if (StartsWith(c, "AT+RF=")) {
    s.radioOn = value("AT+RF=") == 1;
    if (s.radioOn) after = NetworkAnnouncement(s.network, s.rssi, s.operatorName);
    return {"OK"};
  }
  if (StartsWith(c, "AT+CLVL=")) {
    s.volume = value("AT+CLVL=");
    return {"OK"};
  }
  if (c == "AT$HMIN?") return ok({"$HMIN: " + std::to_string(s.hmin) + "," + std::to_string(s.hminCount)});
  if (c == "AT$CSMSS?") {
    // The first query answers 0 and is followed by the notice "+CSMSS: 1"; the state is already 1,
    // so the next query answers 1 with no notice. AT$CPBSS? below works the same way.
    if (s.smsReady == 0 && s.announceReady) {
      s.smsReady = 1;
      after.push_back("+CSMSS: 1");
      return ok({"$CSMSS: 0"});
    }
    return ok({"$CSMSS: " + std::to_string(s.smsReady)});
  }
  if (c == "AT$CPBSS?") {
    if (s.pbReady == 0 && s.announceReady) {
      s.pbReady = 1;
      after.push_back("+CPBSS: 1");
      return ok({"$CPBSS: 0"});
    }
    return ok({"$CPBSS: " + std::to_string(s.pbReady)});
  }
  if (StartsWith(c, "AT$PCONLINE=")) {
    s.pcOnline = value("AT$PCONLINE=") == 1;
    return {"OK"};
  }
  if (c == "AT$HANDSET?") return ok({"$HANDSET: " + std::to_string(s.handset)});
  if (c == "AT+COPS?") {
    if (s.operatorName.empty()) return ok({"+COPS: 0"});
    return ok({"+COPS: 0,0,\"" + s.operatorName + "\""});
  }
  if (c == "AT+CSQ") return ok({"+CSQ: " + std::to_string(s.rssi) + ",99"});
  if (StartsWith(c, "AT+CMGF=") || c == "AT+CSDH=1" || StartsWith(c, "AT+CNMI=") || StartsWith(c, "AT+CSCS=") ||
      StartsWith(c, "AT+HMSGP=") || StartsWith(c, "AT+CSMP=") || StartsWith(c, "AT+CLVL"))
    return {"OK"};
  if (c == "AT+GMR") return ok({s.firmware});
  if (c == "AT+GSN") return ok({s.serial});
  if (c == "AT+MEID") {
    if (wcdma) return ok({s.serial + LuhnDigit(s.serial)});
    return ok({s.meid});
  }
  if (c == "AT+MDN?") return ok({"+MDN: " + s.mdn});
  if (c == "AT$SYSCONFIG?")
    return ok({"^SYSCONFIG: " + std::to_string(s.sysMode) + "," + std::to_string(s.acqOrder) + ",1,2"});
  if (c == "AT+CHV0;" || c == "AT+CHV0") return {"OK"};
  if (c == "AT+CVMI?") return ok({"+CVMI: " + s.voiceMailCount + "," + std::to_string(s.voiceMailIndex)});
  if (c == "AT+CAD?") return ok({std::to_string(s.cad)});
  if (c == "AT+CLCK=\"SC\",2") return ok({"+CLCK: " + std::to_string(s.simLock)});
  if (c == "AT+PRL") return ok({"+PRL: 10021"});
  if (StartsWith(c, "AT+CPRIV=") || StartsWith(c, "AT$HVPRIV=")) {
    // The prefixes differ in length, 9 and 10 characters, so the third character decides which one
    // to skip; skipping only 9 of "AT$HVPRIV=1" would leave "=1", which reads as 0.
    s.voicePrivacy = value(c[2] == '+' ? "AT+CPRIV=" : "AT$HVPRIV=");
    return {"OK"};
  }
  if (auto pinAnswer = AnswerPinCommand(s.pin, c)) return *pinAnswer;
  return {"ERROR"};
}

}  // namespace modemsim
