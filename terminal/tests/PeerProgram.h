#pragma once
// A program (a shell, vttest) on its own pseudo-terminal, in cooked mode as
// a login line is, joined by a relay thread to a second pseudo-terminal
// whose slave path our serial line opens: the program's bytes reach the port
// and the port's bytes reach the program's terminal. The program runs in a
// session of its own and ends with it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace terminal::test {

class PeerProgram {
 public:
  // argv[0] is looked up in PATH; `env` adds "NAME=value" entries.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    progMaster_ = OpenMaster();
    portMaster_ = OpenMaster();
    if (progMaster_ < 0 || portMaster_ < 0) return false;
    portPath_ = ptsname(portMaster_);
    // Raw at once, so nothing is echoed back before our port opens it.
    termios t{};
    tcgetattr(portMaster_, &t);
    cfmakeraw(&t);
    tcsetattr(portMaster_, TCSANOW, &t);
    const std::string progSlave = ptsname(progMaster_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int fd = ::open(progSlave.c_str(), O_RDWR);
      ioctl(fd, TIOCSCTTY, 0);
      winsize ws{24, 80, 0, 0};
      ioctl(fd, TIOCSWINSZ, &ws);
      dup2(fd, 0);
      dup2(fd, 1);
      dup2(fd, 2);
      if (fd > 2) ::close(fd);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    relay_ = std::thread([this] { Relay(); });
    return pid_ > 0;
  }
  ~PeerProgram() { Stop(); }
  void Stop() {
    stop_ = true;
    if (relay_.joinable()) relay_.join();
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (progMaster_ >= 0) ::close(progMaster_);
    if (portMaster_ >= 0) ::close(portMaster_);
    progMaster_ = portMaster_ = -1;
  }
  // The path our port opens.
  const std::string& portPath() const { return portPath_; }
  // Whether the program has ended (its exit status in `status`).
  bool Ended(int& status) {
    if (pid_ <= 0) return true;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return true;
    }
    return false;
  }

 private:
  static int OpenMaster() {
    const int m = posix_openpt(O_RDWR | O_NOCTTY);
    if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0) return -1;
    return m;
  }
  void Relay() {
    char buf[4096];
    while (!stop_) {
      pollfd p[2] = {{progMaster_, POLLIN, 0}, {portMaster_, POLLIN, 0}};
      if (::poll(p, 2, 50) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (!(p[i].revents & POLLIN)) continue;
        const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
        if (n <= 0) continue;
        const int to = i == 0 ? portMaster_ : progMaster_;
        for (ssize_t off = 0; off < n;) {
          const ssize_t w = ::write(to, buf + off, static_cast<size_t>(n - off));
          if (w <= 0) break;
          off += w;
        }
      }
    }
  }

  int progMaster_ = -1, portMaster_ = -1;
  pid_t pid_ = -1;
  std::string portPath_;
  std::thread relay_;
  std::atomic<bool> stop_{false};
};

}  // namespace terminal::test
