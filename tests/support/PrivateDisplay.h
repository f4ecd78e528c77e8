#pragma once
// A private Xvfb display for one window test program. Tests that run at the
// same time must not share a display: a click or a key sent through the X
// server goes to whatever window is at that point or has the focus, and a
// window another test maps in the middle of the screen covers this test's
// own. The server ends with the program (or when the program dies).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace testsupport {

// Starts Xvfb on a free display; its number, or -1.
inline int StartXvfb(pid_t& pid) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t parent = getpid();
  pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    ::close(fds[0]);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 2);
    const std::string fd = std::to_string(fds[1]);
    // -noreset: the probe's disconnect would otherwise make the server
    // reset, and wx, connecting meanwhile, would be refused.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return -1;
  }
  char buf[16] = {};
  const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
  ::close(fds[0]);
  if (n <= 0) {
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return std::atoi(buf);
}

// Whether the X server of display `number` accepts a client without
// credentials: the connection set-up of the X protocol on the server's
// local socket, answered "success" (the first byte of the reply is 1).
inline bool AcceptsClients(int number) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  bool ok = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    // Little-endian byte order, protocol 11.0, no authorisation.
    const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    unsigned char reply = 0;
    pollfd p{fd, POLLIN, 0};
    ok = ::write(fd, setup, sizeof setup) == static_cast<ssize_t>(sizeof setup) && ::poll(&p, 1, 5000) == 1 &&
         ::read(fd, &reply, 1) == 1 && reply == 1;
  }
  ::close(fd);
  return ok;
}

// A running Xvfb of this program's own, made DISPLAY (for the program and
// the peers it starts). A display that does not accept us (servers started
// at the same moment by other tests) is given up and another started.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    for (int attempt = 0; attempt < 5 && number_ < 0; ++attempt) {
      number_ = StartXvfb(pid_);
      if (number_ < 0) continue;
      if (AcceptsClients(number_)) {
        setenv("DISPLAY", (":" + std::to_string(number_)).c_str(), 1);
        setenv("GDK_BACKEND", "x11", 1);
      } else {
        Stop();
        usleep(200000);
      }
    }
  }
  ~PrivateDisplay() { Stop(); }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  bool ok() const { return number_ >= 0; }
  int number() const { return number_; }

 private:
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    number_ = -1;
  }

  pid_t pid_ = -1;
  int number_ = -1;
};

}  // namespace testsupport
