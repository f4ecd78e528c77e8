// The terminal program against xterm on one stream of text, as `cat` of a
// large file shows it (run under xvfb-run with GDK_BACKEND=x11, xterm on the
// path). Each terminal gets a pseudo-terminal of its own: serivue opens the
// peer side by --port, xterm takes its side by -S. The bench writes the text
// (CR LF lines) into the other side, then asks for the cursor position
// (CSI 6 n): the answer comes once every byte before it has been through the
// emulator. The time from the first byte to the answer is the figure. Then
// SIGTERM, and the time until the program has ended; also SIGTERM in the
// middle of a stream, with the writer still writing.
//
//   terminal_cat_bench [MIB (default 10)] [RUNS (default 3)]
//
// Runs alternate (ours, xterm, ours, ...); medians and the ratio ours/xterm
// are printed.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Lines of words of varying length, as a listing or a log looks.
std::string Text(size_t bytes) {
  static const char* const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta",
                                      "iota", "kappa", "lambda", "mu", "0x7f3a", "1234", "--", "/usr/lib"};
  std::string out;
  out.reserve(bytes + 100);
  unsigned n = 1;
  while (out.size() < bytes) {
    std::string line = std::to_string(n) + ":";
    unsigned k = n;
    while (line.size() < 20 + (n * 7) % 58) {
      k = k * 1103515245u + 12345u;
      line += ' ';
      line += words[(k >> 16) % 16];
    }
    out += line.substr(0, 79);
    out += "\r\n";
    ++n;
  }
  return out;
}

struct Peer {
  pid_t pid = -1;
  int fd = -1;       // the bench's side
  int keep = -1;     // the terminal's side, held until the terminal has it
};

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int passFd) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  for (const auto& e : env) envText.push_back(e);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void MakeRaw(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
}

// Reads what the terminal sends until a cursor position report; false after
// `timeout`.
bool AwaitReport(int fd, Clock::duration timeout) {
  const auto end = Clock::now() + timeout;
  std::string seen;
  while (Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
    const size_t esc = seen.rfind("\x1b[");
    if (esc != std::string::npos && seen.find('R', esc) != std::string::npos) return true;
    if (seen.size() > 65536) seen.erase(0, seen.size() - 64);
  }
  return false;
}

// Writes all of `text`; false when the terminal went away or `stop` came.
bool WriteAll(int fd, std::string_view text, const std::atomic<bool>* stop = nullptr) {
  size_t off = 0;
  while (off < text.size()) {
    if (stop && *stop) return false;
    const ssize_t n = ::write(fd, text.data() + off, std::min<size_t>(text.size() - off, 65536));
    if (n > 0) {
      off += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, 100);
  }
  return true;
}

// Ready once it answers a cursor position request.
bool AwaitReady(int fd) {
  for (int i = 0; i < 100; ++i) {
    WriteAll(fd, "\x1b[6n");
    if (AwaitReport(fd, std::chrono::milliseconds(300))) return true;
  }
  return false;
}

Peer StartOurs(const std::string& program, const std::string& home) {
  Peer p;
  p.fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ::grantpt(p.fd);
  ::unlockpt(p.fd);
  p.pid = Spawn({program, "--port", ::ptsname(p.fd)},
                {"XDG_CONFIG_HOME=" + home + "/config", "XDG_RUNTIME_DIR=" + home + "/run"}, -1);
  return p;
}

Peer StartXterm(const std::string& home) {
  (void)home;
  Peer p;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ::grantpt(master);
  ::unlockpt(master);
  const std::string name = ::ptsname(master);
  p.fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  MakeRaw(p.fd);
  const std::string suffix = name.substr(name.rfind('/') + 1);
  p.pid = Spawn({"xterm", "-geometry", "80x24", "-S" + suffix + "/3"}, {}, master);
  p.keep = master;
  return p;
}

// Seconds from SIGTERM to the end of `pid` (-1: not within 20 s; killed).
double TimeToEnd(pid_t pid) {
  const auto start = Clock::now();
  ::kill(pid, SIGTERM);
  while (Clock::now() - start < std::chrono::seconds(20)) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return Seconds(Clock::now() - start);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

struct Result {
  double stream = -1;    // seconds until every byte went through
  double end = -1;       // SIGTERM after the stream
  double endBusy = -1;   // SIGTERM in the middle of a stream
};

Result RunOne(bool ours, const std::string& program, const std::string& text, const std::string& home) {
  Result r;
  for (int round = 0; round < 2; ++round) {
    Peer p = ours ? StartOurs(program, home) : StartXterm(home);
    if (p.pid < 0) {
      std::fprintf(stderr, "bench: cannot start %s\n", ours ? program.c_str() : "xterm");
      std::exit(1);
    }
    if (!AwaitReady(p.fd)) {
      std::fprintf(stderr, "bench: %s did not answer\n", ours ? "serivue" : "xterm");
      ::kill(p.pid, SIGKILL);
      std::exit(1);
    }
    if (p.keep >= 0) ::close(p.keep);
    if (round == 0) {
      const auto start = Clock::now();
      WriteAll(p.fd, text);
      WriteAll(p.fd, "\x1b[6n");
      if (AwaitReport(p.fd, std::chrono::seconds(600))) r.stream = Seconds(Clock::now() - start);
      r.end = TimeToEnd(p.pid);
    } else {
      std::atomic<bool> stop{false};
      std::thread writer([&] { WriteAll(p.fd, text, &stop); });
      std::this_thread::sleep_for(std::chrono::milliseconds(ours ? 500 : 200));
      r.endBusy = TimeToEnd(p.pid);
      stop = true;
      writer.join();
    }
    ::close(p.fd);
  }
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int mib = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "no display: run under xvfb-run with GDK_BACKEND=x11\n");
    return 2;
  }
  ::signal(SIGPIPE, SIG_IGN);
  char tmpl[] = "/tmp/cat-bench-XXXXXX";
  const std::string home = ::mkdtemp(tmpl);
  std::filesystem::create_directories(home + "/config");
  std::filesystem::create_directories(home + "/run");
  ::chmod((home + "/run").c_str(), 0700);
  const std::string text = Text(static_cast<size_t>(mib) * 1024 * 1024);
  std::printf("%d MiB of text (%zu lines), %d runs each, alternating\n", mib,
              static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), runs);
  std::vector<double> ours[3], xterm[3], ratio;
  for (int i = 0; i < runs; ++i) {
    const Result a = RunOne(true, SERIVUE_PROGRAM, text, home);
    const Result b = RunOne(false, "", text, home);
    std::printf("run %d: serivue %.2f s (SIGTERM after: %.3f s, during: %.3f s); xterm %.2f s (%.3f s, %.3f s)\n",
                i + 1, a.stream, a.end, a.endBusy, b.stream, b.end, b.endBusy);
    std::fflush(stdout);
    const Result* both[2] = {&a, &b};
    for (int k = 0; k < 2; ++k) {
      auto* into = k == 0 ? ours : xterm;
      into[0].push_back(both[k]->stream);
      into[1].push_back(both[k]->end);
      into[2].push_back(both[k]->endBusy);
    }
    if (a.stream > 0 && b.stream > 0) ratio.push_back(a.stream / b.stream);
  }
  std::printf("\n| terminal | stream s (median) | MB/s | SIGTERM after s | SIGTERM during s |\n|---|---|---|---|---|\n");
  const double mb = static_cast<double>(text.size()) / 1e6;
  std::printf("| serivue | %.2f | %.1f | %.3f | %.3f |\n", Median(ours[0]), mb / Median(ours[0]), Median(ours[1]),
              Median(ours[2]));
  std::printf("| xterm | %.2f | %.1f | %.3f | %.3f |\n", Median(xterm[0]), mb / Median(xterm[0]), Median(xterm[1]),
              Median(xterm[2]));
  std::printf("\nratio serivue/xterm (median of the pairs): %.2f\n", Median(ratio));
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return 0;
}
