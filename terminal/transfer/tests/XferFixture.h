#pragma once
// Fixtures of the transfer tests: pseudo-terminal pairs, a relay that joins
// two of them (and can damage what passes), peers started under `timeout`,
// and an engine on a serial line with a host that records what it shows.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "terminal/serial/SerialLine.h"
#include "terminal/settings/ProgramResources.h"
#include "terminal/transfer/TransferEngine.h"

extern char** environ;

namespace terminal::test {

// A pseudo-terminal whose slave end is open and raw.
class PtyPair {
 public:
  PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    path_ = ptsname(master_);
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (slave_ >= 0 && tcgetattr(slave_, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(slave_, TCSANOW, &t);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyPair() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;
  int master() const { return master_; }
  int slave() const { return slave_; }
  const std::string& path() const { return path_; }

 private:
  int master_ = -1, slave_ = -1;
  std::string path_;
};

// What the relay does to the bytes it passes, from a seed.
struct Noise {
  uint32_t seed = 0;
  double flip = 0, drop = 0, garbage = 0;  // per byte
  size_t stallAt = 0;                      // a stall once this many bytes passed (0: none)
  int stallMs = 0;
  size_t quietUntil = 0;  // bytes passed untouched first
};

// Copies between our master `a` and the peer's side in both directions:
// bytes from a go to `b`, bytes read from `bOut` (b itself, or the pipe that
// carries a peer's output) go to a. `toPeer` noise applies to bytes from a,
// `toUs` to bytes towards a.
class Relay {
 public:
  Relay(int a, int b, Noise toPeer = {}, Noise toUs = {}, int bOut = -1)
      : a_(a), b_(b), bOut_(bOut < 0 ? b : bOut), toPeer_(toPeer), toUs_(toUs), rngPeer_(toPeer.seed),
        rngUs_(toUs.seed + 1) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Relay() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Pass(int from, int to, const Noise& n, std::mt19937& rng, size_t& passed) {
    uint8_t buf[4096];
    const ssize_t got = ::read(from, buf, sizeof buf);
    if (got <= 0) return;
    if (const char* trace = getenv("XFER_RELAY_TRACE")) {
      FILE* f = fopen(trace, "a");
      fprintf(f, "%s %zd:", from == a_ ? ">" : "<", got);
      for (ssize_t i = 0; i < got && i < 8; ++i) fprintf(f, " %02x", buf[i]);
      fprintf(f, "\n");
      fclose(f);
    }
    if (const char* dump = getenv("XFER_RELAY_DUMP")) {
      FILE* f = fopen((std::string(dump) + (from == a_ ? ".peer" : ".us")).c_str(), "a");
      fwrite(buf, 1, static_cast<size_t>(got), f);
      fclose(f);
    }
    std::vector<uint8_t> out;
    std::uniform_real_distribution<double> u(0, 1);
    for (ssize_t i = 0; i < got; ++i) {
      uint8_t c = buf[i];
      ++passed;
      if (n.stallAt != 0 && passed == n.stallAt) {
        WriteAll(to, out);
        out.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(n.stallMs));
      }
      if (passed > n.quietUntil) {
        if (n.drop > 0 && u(rng) < n.drop) continue;
        if (n.flip > 0 && u(rng) < n.flip) c ^= static_cast<uint8_t>(1u << (rng() % 8));
        if (n.garbage > 0 && u(rng) < n.garbage) out.push_back(static_cast<uint8_t>(rng()));
      }
      out.push_back(c);
    }
    WriteAll(to, out);
  }
  static void WriteAll(int fd, const std::vector<uint8_t>& v) {
    size_t done = 0;
    while (done < v.size()) {
      const ssize_t w = ::write(fd, v.data() + done, v.size() - done);
      if (w > 0) {
        done += static_cast<size_t>(w);
        continue;
      }
      if (w < 0 && errno != EAGAIN && errno != EINTR) return;
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 200) <= 0) return;
    }
  }
  void Run() {
    while (!stop_) {
      pollfd p[2] = {{a_, POLLIN, 0}, {bOut_, POLLIN, 0}};
      if (::poll(p, 2, 20) <= 0) continue;
      if (p[0].revents & POLLIN) Pass(a_, b_, toPeer_, rngPeer_, passedPeer_);
      if (p[1].revents & POLLIN) Pass(bOut_, a_, toUs_, rngUs_, passedUs_);
      if ((p[0].revents | p[1].revents) & (POLLHUP | POLLERR)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  }

  int a_, b_, bOut_;
  Noise toPeer_, toUs_;
  std::mt19937 rngPeer_, rngUs_;
  size_t passedPeer_ = 0, passedUs_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A peer program on a tty, started under `timeout` in `cwd`. Its output
// goes to `out` when given: lrzsz flushes its tty's queues when it ends,
// which on a pseudo-terminal (where draining waits for nobody) can drop its
// last block before the relay read it; a pipe keeps it.
class Peer {
 public:
  Peer(std::vector<std::string> args, int tty, const std::string& cwd, int seconds = 60, int out = -1) {
    // A signal to `timeout` also starts its kill delay: room for a clean end.
    std::vector<std::string> full = {"timeout", "-k", "10", std::to_string(seconds)};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (tty >= 0) {
      posix_spawn_file_actions_adddup2(&fa, tty, 0);
      posix_spawn_file_actions_adddup2(&fa, out >= 0 ? out : tty, 1);
    } else {
      posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    }
    errPath_ = cwd + "/.peer-stderr";
    posix_spawn_file_actions_addopen(&fa, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    if (posix_spawnp(&pid_, "timeout", &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Peer() { Wait(); }
  // The exit status (124 after the time-out), -1 when it could not start.
  int Wait() {
    if (pid_ <= 0) return status_;
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return status_;
  }
  // Sends `sig` once to the program itself, as a Ctrl-C on its terminal
  // would. A signal to `timeout` reaches the program twice (timeout passes
  // it on, then sends it to its whole group), and the second one can land
  // while the program is already ending: under load that hung the leak
  // check of a sanitizer build at exit until the kill delay.
  void Signal(int sig) {
    if (pid_ <= 0) return;
    const std::string self = std::to_string(pid_);
    std::ifstream children("/proc/" + self + "/task/" + self + "/children");
    pid_t program = -1;
    if (children >> program && program > 0) ::kill(program, sig);
  }
  std::string Errors() const {
    std::ifstream f(errPath_);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string errPath_;
};

class RecordingHost : public ITransferHost {
 public:
  void TerminalLine(const std::string& text) override {
    if (getenv("XFER_LINES")) fprintf(stderr, "%s\n", text.c_str());
    std::lock_guard<std::mutex> l(m_);
    lines.push_back(text);
  }
  int AskClash(const std::string&) override { return clash; }
  std::string AskRename(const std::string& name) override {
    renameAsked.push_back(name);
    return renameTo;
  }
  void OpenWithHelper(const std::string& path) override { helperFiles.push_back(path); }
  TransferEvents PumpEvents() override {
    TransferEvents e;
    if (cancelAfterPumps > 0 && --cancelAfterPumps == 0) e.cancel = true;
    return e;
  }
  std::string AllLines() {
    std::lock_guard<std::mutex> l(m_);
    std::string s;
    for (auto& x : lines) s += x + "\n";
    return s;
  }
  std::vector<std::string> lines;
  std::vector<std::string> renameAsked;
  std::vector<std::string> helperFiles;
  std::string renameTo;
  int clash = 1;
  int cancelAfterPumps = 0;

 private:
  std::mutex m_;
};

// An engine on the slave end of a pseudo-terminal, with the program's
// default entry made quicker to give up.
class EngineRig : public ISerialHost {
 public:
  EngineRig(const std::string& ttyPath, const std::string& folder) : line(*this, entry) {
    const ResourceFile program = MakeProgramResources();
    std::copy_n(program.Get(kPrefsType, 0)->data.begin(), PrefsRec::kSize, prefs.bytes.begin());
    std::copy_n(program.Get(kDialType, 128)->data.begin(), DialRec::kSize, entry.bytes.begin());
    entry.set_byteTimeout(20);
    entry.set_blockTimeout(50);
    entry.set_sendTimeout(10);
    entry.set_receiveTimeout(10);
    entry.set_retries(10);
    line.setPorts({SerialPortInfo{"pty", ttyPath}});
    line.setCurrentPortName("pty");
    line.LoadEntrySettings();
    line.openPort();
    engine = std::make_unique<TransferEngine>(host, line, entry, prefs);
    engine->setDownloadFolder(folder);
  }
  void ToScreen(const uint8_t*, size_t) override {}
  bool TransferCancelled() override { return engine && engine->transferCancelled(); }
  void PumpTransferEvents(int sleep) override {
    if (engine) engine->PumpForSerial(sleep);
  }
  void ServeProgressRequest() override {
    if (engine) engine->ServeProgressRequest();
  }

  PrefsRec prefs;
  DialRec entry;
  SerialLine line;
  RecordingHost host;
  std::unique_ptr<TransferEngine> engine;
};

// A pipe for a peer's output: the read end non-blocking for the relay.
class OutPipe {
 public:
  OutPipe() {
    if (pipe2(fds_, O_CLOEXEC) == 0) fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  ~OutPipe() {
    CloseWrite();
    if (fds_[0] >= 0) ::close(fds_[0]);
  }
  int read() const { return fds_[0]; }
  int write() const { return fds_[1]; }
  void CloseWrite() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

inline std::string MakeTempDir(const std::string& tag) {
  std::string templ = (std::filesystem::temp_directory_path() / ("xfer-" + tag + "-XXXXXX")).string();
  return mkdtemp(templ.data()) ? templ : std::string();
}

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline void SetMtime(const std::string& path, time_t when) {
  const timespec t[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), t, 0);
}

inline time_t MtimeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mtim.tv_sec;
}

// The names in a folder, sorted.
inline std::vector<std::string> ListFolder(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace terminal::test
