/*
 * Runs each dial-up connection as a child pppd process and reports its progress through a
 * callback. Dial writes a private chat script, puts the password into a pipe, spawns pppd and
 * starts a reader thread. ReadLog on that thread turns log lines into states, reaps the process
 * and reports how it ended. HangUp takes the connection out of the map, and End stops the process
 * and waits for the reader. m_ guards the map and the handle counter, while each Connection has
 * its own mutex m for its state; callbacks run with neither held.
 */
#include "platform/ras/PppdRas.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/ras/PppdArgs.h"
#include "platform/ras/PppdLog.h"
#include "platform/win32/Clock.h"

extern char** environ;

namespace platform::ras {

namespace {

// pppd's descriptors for its log and the password.
constexpr int kChildLogFd = 3, kChildPasswordFd = 4;

// Accepts a first line of digits only, at most 20 of them, the length of the largest 64-bit
// number. On failure value is left alone.
bool ReadCounter(const std::string& path, uint64_t& value) {
  std::ifstream in(path);
  std::string text;
  if (!in || !std::getline(in, text)) return false;
  if (text.empty() || text.size() > 20) return false;
  uint64_t v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  value = v;
  return true;
}

std::string PrivateFolder(const std::string& root) {
  std::string base = root;
  if (base.empty()) {
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    base = rt && *rt ? rt : "/tmp";
  }
  std::string tmpl = base + "/orvo-dial-XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) return {};
  return std::string(buf.data());  // mkdtemp makes it 0700
}

}  // namespace

PppdRas::PppdRas(std::function<std::string()> findTty) : PppdRas(std::move(findTty), Config()) {}

// entries_ reads config_ and not the parameter, which has been moved from by then. Members are
// initialised in the order the class declares them, so config_ must be declared before entries_.
PppdRas::PppdRas(std::function<std::string()> findTty, Config config)
    : findTty_(std::move(findTty)),
      config_(std::move(config)),
      entries_(config_.entriesPath.empty() ? EntryStore::DefaultPath() : config_.entriesPath) {}

PppdRas::~PppdRas() {
  // The handles are copied first because HangUp locks m_ itself and erases from the map, which
  // would deadlock or break the loop if done inside it.
  std::vector<Handle> handles;
  {
    std::lock_guard<std::mutex> lock(m_);
    for (auto& [h, c] : connections_) handles.push_back(h);
  }
  // The reader threads use this object, so each must have ended before the members go away.
  for (Handle h : handles) HangUp(h);
}

uint32_t PppdRas::EnumEntries(std::vector<WString>& names) {
  names = entries_.Names();
  return kErrorNone;
}

uint32_t PppdRas::GetEntryProperties(const WString& name, Entry& entry) {
  return entries_.Get(name, entry) ? kErrorNone : kErrorCannotFindEntry;
}

uint32_t PppdRas::SetEntryProperties(const Entry& entry) {
  return entries_.Set(entry) ? kErrorNone : kErrorCannotStoreEntry;
}

// params works both ways: its entryName selects the entry, and the rest is filled in.
uint32_t PppdRas::GetEntryDialParams(DialParams& params) {
  return entries_.GetDialParams(params.entryName, params) ? kErrorNone : kErrorCannotFindEntry;
}

uint32_t PppdRas::SetEntryDialParams(const DialParams& params) {
  return entries_.SetDialParams(params) ? kErrorNone : kErrorCannotFindEntry;
}

// The number is placed inside a quoted string of the chat script. A quote would end that string, a
// newline would start another script line, and backslash and caret begin chat escapes, so these
// are refused rather than escaped.
bool PppdRas::NumberSafe(const WString& number) {
  if (number.empty() || number.size() > 128) return false;
  for (char16_t ch : number)
    if (ch < 0x20 || ch == 0x7F || ch == u'"' || ch == u'\\' || ch == u'^' || ch == u'\'') return false;
  return true;
}

// After the settings, chat reads pairs of text to expect and text to send. The empty first
// expectation sends AT at once, OK then triggers the dialling, so 555 gives ATD555, and the script
// succeeds on CONNECT. An ABORT text makes it fail, which pppd reports as exit status 8.
std::string PppdRas::ChatScript(const std::string& number) {
  return "ABORT \"NO CARRIER\"\n"
         "ABORT \"BUSY\"\n"
         "ABORT \"NO ANSWER\"\n"
         "ABORT \"ERROR\"\n"
         "TIMEOUT 30\n"
         "\"\" \"AT\"\n"
         "OK \"ATD" + number + "\"\n"
         "CONNECT \"\"\n";
}

uint32_t PppdRas::Dial(const DialParams& params, std::function<void(uint32_t, uint32_t)> notify, Handle& handle) {
  // Stays 0 on each early return; it gets its value only once pppd has been spawned.
  handle = 0;
  Entry entry;
  if (!entries_.Get(params.entryName, entry)) return kErrorCannotFindEntry;
  // A number in the call takes precedence over the one in the entry.
  const WString number = params.phoneNumber.empty() ? entry.localPhoneNumber : params.phoneNumber;
  if (!NumberSafe(number)) return kErrorInvalidParameter;
  const std::string tty = findTty_ ? findTty_() : std::string();
  if (tty.empty()) return kErrorPortNotAvailable;

  auto c = std::make_shared<Connection>();
  c->notify = std::move(notify);
  c->scriptDir = PrivateFolder(config_.scriptRoot);
  if (c->scriptDir.empty()) return kErrorPortNotAvailable;
  const std::string script = c->scriptDir + "/dial.chat";
  {
    // O_EXCL insists on creating the file and O_NOFOLLOW refuses a symbolic link, so the script is
    // written only to a new file that its owner alone can read.
    const int fd = ::open(script.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return kErrorPortNotAvailable;
    const std::string text = ChatScript(WideToUtf8(number));
    // A short write counts as a failure, since a cut script could dial a wrong number.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok) return kErrorPortNotAvailable;
  }

  Handle h;
  {
    std::lock_guard<std::mutex> lock(m_);
    // The handle is taken early because the link name contains it. A dial that fails later just
    // leaves a gap in the numbering.
    h = ++next_;
  }
  PppdOptions o;
  o.pppd = config_.pppd;
  o.chat = config_.chat;
  o.tty = tty;
  o.logFd = kChildLogFd;
  o.passwordFd = kChildPasswordFd;
  o.linkName = "orvo-dial-" + std::to_string(h);
  o.user = WideToUtf8(params.userName);
  o.requireChap = (entry.options & kOptRequireChap) != 0;
  // CHAP wins when the entry asks for both, as BuildPppdArgs refuses that combination.
  o.requirePap = !o.requireChap && (entry.options & kOptRequirePap) != 0;
  o.specificAddresses = (entry.options & kOptSpecificIpAddr) != 0;
  o.ipAddr = entry.ipAddr;
  o.chatScript = script;
  const auto args = BuildPppdArgs(o);
  if (!args) {
    std::filesystem::remove_all(c->scriptDir);
    return kErrorInvalidParameter;
  }

  int logPipe[2], pwPipe[2];
  // Close-on-exec keeps these ends out of other programs started meanwhile. The copies made by
  // dup2 in the child don't carry the flag, so pppd still gets its two descriptors.
  if (::pipe2(logPipe, O_CLOEXEC) != 0) return kErrorPortNotAvailable;
  if (::pipe2(pwPipe, O_CLOEXEC) != 0) {
    ::close(logPipe[0]);
    ::close(logPipe[1]);
    return kErrorPortNotAvailable;
  }
  const std::string password = WideToUtf8(params.password);
  // Written before pppd exists; the pipe holds the bytes until it reads them. Closing the write
  // end afterwards lets pppd see where the password ends. A failed write skips the spawn through
  // EIO below.
  const bool written = ::write(pwPipe[1], password.data(), password.size()) == static_cast<ssize_t>(password.size());
  ::close(pwPipe[1]);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // Standard output and standard error join the log pipe, so messages printed there reach ReadLog
  // too.
  posix_spawn_file_actions_adddup2(&fa, logPipe[1], 1);
  posix_spawn_file_actions_adddup2(&fa, logPipe[1], 2);
  posix_spawn_file_actions_adddup2(&fa, logPipe[1], kChildLogFd);
  posix_spawn_file_actions_adddup2(&fa, pwPipe[0], kChildPasswordFd);
  // Closes everything from descriptor 5 up, leaving 0 to 4 for pppd.
  posix_spawn_file_actions_addclosefrom_np(&fa, kChildPasswordFd + 1);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until the spawn
  // returns.
  for (const std::string& a : *args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = written ? ::posix_spawn(&pid, config_.pppd.c_str(), &fa, nullptr, argv.data(), environ) : EIO;
  // The parent gives up its copies of the child's ends below. If it kept the log's write end,
  // reading would never reach the end of the pipe.
  posix_spawn_file_actions_destroy(&fa);
  ::close(logPipe[1]);
  ::close(pwPipe[0]);
  if (rc != 0) {
    ::close(logPipe[0]);
    std::filesystem::remove_all(c->scriptDir);
    return kErrorPortNotAvailable;
  }
  c->pid = pid;
  {
    std::lock_guard<std::mutex> lock(m_);
    connections_[h] = c;
  }
  // The handle is set and the connection registered before the first notification, so a callback
  // can already ask for its status.
  handle = h;
  Notify(*c, kStateOpenPort, 0);
  Notify(*c, kStatePortOpened, 0);
  // Started after the two notifications above, so they come before anything read from the log. The
  // thread's own shared_ptr keeps the Connection alive after HangUp erases it from the map.
  c->reader = std::thread([this, c, fd = logPipe[0]] { ReadLog(c, fd); });
  return kErrorNone;
}

// Records the state, then calls back on a copy of the function with the lock released, since a
// callback that asks for the status locks c.m again. For the same reason the caller must not hold
// c.m. An error of 0 leaves an earlier error in place.
void PppdRas::Notify(Connection& c, uint32_t state, uint32_t error) {
  std::function<void(uint32_t, uint32_t)> fn;
  {
    std::lock_guard<std::mutex> lock(c.m);
    c.state = state;
    if (error) c.error = error;
    if (!c.notifyOn) return;
    fn = c.notify;
  }
  if (fn) fn(state, error);
}

void PppdRas::ReadLog(std::shared_ptr<Connection> c, int fd) {
  // Holds the unfinished tail of a line between reads, as a read may end anywhere.
  std::string pending;
  char buf[512];
  bool authFailed = false;
  int status = 0;
  bool reaped = false;
  // The log is read until pppd has ended: a program its connect script left
  // behind may keep the pipe open, so the end of pppd is watched apart from
  // the end of the pipe.
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The timeout of 100 ms lets the loop check on pppd even while nothing is logged.
    const int ready = ::poll(&p, 1, 100);
    ssize_t n = 0;
    if (ready > 0) {
      n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) pending.append(buf, static_cast<size_t>(n));
    }
    size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (line.size() > 1000) line.resize(1000);
      {
        std::lock_guard<std::mutex> lock(c->m);
        if (c->log.size() < 1000) c->log.push_back(line);
      }
      const PppdLogEvent e = ParsePppdLine(line);
      switch (e.kind) {
        case PppdLogEvent::kSerialUp:
          Notify(*c, kStateDeviceConnected, 0);
          break;
        case PppdLogEvent::kInterface: {
          std::lock_guard<std::mutex> lock(c->m);
          c->interfaceName = e.interfaceName;
          break;
        }
        // One log line stands for two states here, reported in turn.
        case PppdLogEvent::kAuthenticating:
          Notify(*c, kStateAllDevicesConnected, 0);
          Notify(*c, kStateAuthenticate, 0);
          break;
        case PppdLogEvent::kAuthenticated:
          Notify(*c, kStateAuthenticated, 0);
          break;
        case PppdLogEvent::kAuthFailed:
          // Only remembered here; the failure is reported once pppd has ended, and it then
          // outranks the exit status.
          authFailed = true;
          break;
        case PppdLogEvent::kConnected: {
          {
            std::lock_guard<std::mutex> lock(c->m);
            // A second address line must not restart the connection time or notify again. This
            // break leaves the switch, and the inner block frees the lock before Notify takes it.
            if (c->connected) break;
            c->connected = true;
            c->connectedAt = Clock().Ticks();
          }
          Notify(*c, kStateConnected, 0);
          break;
        }
        default:
          break;
      }
    }
    // A long line without its end is dropped, so that the buffer stays small.
    if (pending.size() > 4096) pending.clear();
    if (n > 0) continue;  // more may be waiting
    if (reaped) break;    // pppd has ended and what it wrote is read
    const pid_t r = ::waitpid(c->pid, &status, WNOHANG);
    // An error other than EINTR means there is no child left to wait for. The status is then set
    // to 1 << 8, which decodes as exit code 1 and maps to the unknown error.
    if (r == c->pid || (r < 0 && errno != EINTR)) {
      reaped = true;
      if (r < 0) status = 1 << 8;
      continue;  // one more pass over what is left in the pipe
    }
    // A closed pipe makes poll return at once, so a blocking wait is used here instead of spinning
    // until pppd ends.
    if (ready > 0 && n == 0) {
      // The pipe ended before pppd: wait for it.
      while (::waitpid(c->pid, &status, 0) < 0 && errno == EINTR) {
      }
      reaped = true;
    }
  }
  ::close(fd);
  // An end by signal is given code 5, the one PppdExitError lists for a signal.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 5;
  bool connected;
  {
    std::lock_guard<std::mutex> lock(c->m);
    // Set under the lock and announced after it, because End waits on this flag. connected is
    // saved before it is cleared, as the report below depends on it.
    c->exited = true;
    c->exitStatus = code;
    connected = c->connected;
    c->connected = false;
  }
  c->cv.notify_all();
  if (connected) {
    Notify(*c, kStateDisconnected, 0);
    return;
  }
  uint32_t error = authFailed ? kErrorAuthenticationFailure : PppdExitError(code);
  // An exit with 0 or 5 before any connection still means that the attempt failed, so it must not
  // be reported without an error.
  if (error == kErrorNone) error = kErrorUnknown;
  {
    std::lock_guard<std::mutex> lock(c->m);
    // Notify would record the error even with callbacks off, so a dial we hung up returns before
    // it.
    if (!c->notifyOn) return;  // hung up by us
  }
  // The attempt failed: the page asks the status at the authentication state.
  Notify(*c, kStateAuthenticate, error);
}

// Returns shared ownership, so the Connection stays valid for the caller even if another thread
// hangs it up. m_ is released before the caller locks the connection.
std::shared_ptr<PppdRas::Connection> PppdRas::Find(Handle handle) {
  std::lock_guard<std::mutex> lock(m_);
  auto it = connections_.find(handle);
  return it == connections_.end() ? nullptr : it->second;
}

uint32_t PppdRas::GetConnectStatus(Handle handle, ConnStatus& status) {
  auto c = Find(handle);
  if (!c) return kErrorInvalidHandle;
  std::lock_guard<std::mutex> lock(c->m);
  status.state = c->connected ? kStateConnected : (c->exited ? kStateDisconnected : c->state);
  if (status.state == kStateConnected && !c->connected) status.state = kStateAuthenticated;
  status.error = c->error;
  return kErrorNone;
}

uint32_t PppdRas::GetConnectionStatistics(Handle handle, Stats& stats) {
  auto c = Find(handle);
  if (!c) return kErrorInvalidHandle;
  std::string name;
  uint64_t since = 0;
  bool connected;
  {
    // The fields are copied so that the counter files are read without holding the lock.
    std::lock_guard<std::mutex> lock(c->m);
    name = c->interfaceName;
    since = c->connectedAt;
    connected = c->connected;
  }
  Stats s;
  if (connected) s.connectDuration = static_cast<uint32_t>(Clock().Ticks() - since);
  // Until pppd has named its interface, the counters are reported as zero without an error.
  if (!name.empty()) {
    const std::string dir = config_.netRoot + "/" + name + "/statistics/";
    uint64_t tx = 0, rx = 0, txp = 0, rxp = 0;
    if (!ReadCounter(dir + "tx_bytes", tx) || !ReadCounter(dir + "rx_bytes", rx) ||
        !ReadCounter(dir + "tx_packets", txp) || !ReadCounter(dir + "rx_packets", rxp))
      return kErrorUnknown;  // the counters stay as they were
    // Only the low 32 bits are kept: 4294967301 bytes are reported as 5.
    s.bytesXmited = static_cast<uint32_t>(tx);
    s.bytesRcved = static_cast<uint32_t>(rx);
    s.framesXmited = static_cast<uint32_t>(txp);
    s.framesRcved = static_cast<uint32_t>(rxp);
  }
  stats = s;
  return kErrorNone;
}

uint32_t PppdRas::HangUp(Handle handle) {
  std::shared_ptr<Connection> c;
  {
    std::lock_guard<std::mutex> lock(m_);
    auto it = connections_.find(handle);
    if (it == connections_.end()) return kErrorInvalidHandle;
    c = it->second;
    // Erasing under the lock means that one caller alone gets to end the connection; a second
    // hang-up finds no such handle.
    connections_.erase(it);
  }
  End(c);
  return kErrorNone;
}

void PppdRas::End(std::shared_ptr<Connection> c) {
  {
    std::unique_lock<std::mutex> lock(c->m);
    // Switched off first, so that a wanted end isn't announced as a lost connection.
    c->notifyOn = false;
    if (!c->exited && c->pid > 0) {
      ::kill(c->pid, SIGTERM);
      // Waiting releases the lock, which the reader needs to set exited. pppd gets five seconds to
      // close the link after SIGTERM before it is killed. The reader does the reaping, so this
      // method never calls waitpid.
      if (!c->cv.wait_for(lock, std::chrono::seconds(5), [&] { return c->exited; })) {
        ::kill(c->pid, SIGKILL);
        c->cv.wait(lock, [&] { return c->exited; });
      }
    }
  }
  if (c->reader.joinable()) {
    // A thread can't join itself, so when the hang-up comes from a callback on the reader thread
    // it is detached instead.
    if (c->reader.get_id() == std::this_thread::get_id())
      c->reader.detach();
    else
      c->reader.join();
  }
  std::error_code ec;
  // The error code version doesn't throw on file errors, which matters because the destructor
  // comes through here. The folder goes last, when pppd no longer needs the script.
  if (!c->scriptDir.empty()) std::filesystem::remove_all(c->scriptDir, ec);
}

std::vector<std::string> PppdRas::LogLines(Handle handle) {
  auto c = Find(handle);
  if (!c) return {};
  std::lock_guard<std::mutex> lock(c->m);
  return c->log;
}

// Gives -1 for an unknown handle, which includes one already hung up.
int PppdRas::ExitStatus(Handle handle) {
  auto c = Find(handle);
  if (!c) return -1;
  std::lock_guard<std::mutex> lock(c->m);
  return c->exitStatus;
}

WString PppdRas::ErrorString(uint32_t error) {
  switch (error) {
    case kErrorInvalidHandle: return u"The connection no longer exists.";
    case kErrorInvalidParameter: return u"The entry's number or settings cannot be dialled.";
    case kErrorCannotFindEntry: return u"The dial-up entry does not exist.";
    // Dial returns this error when the script, a pipe or the spawn fails, and pppd's exits 3, 4, 6
    // and 7 map to it as well, hence the two causes in the text.
    case kErrorPortNotAvailable: return u"The modem's port is not available, or PPP is not available on this computer.";
    case kErrorPortDisconnected: return u"The modem hung up.";
    case kErrorNoCarrier: return u"The modem did not connect.";
    case kErrorNoAnswer: return u"There was no answer.";
    case kErrorLineBusy: return u"The line is busy.";
    case kErrorAuthenticationFailure: return u"The user name or password was not accepted.";
    case kErrorPppTimeout: return u"The connection could not be negotiated.";
    case kErrorPppNoResponse: return u"The network stopped answering.";
    case kErrorCannotStoreEntry: return u"The dial-up entry cannot be stored.";
    default: return u"The connection failed.";
  }
}

}  // namespace platform::ras
