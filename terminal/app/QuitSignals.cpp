/*
 * The pipe and the previous signal actions are file-wide, because a signal handler receives no
 * object; the constructor fills them and the destructor puts them back, so only one QuitSignals
 * may exist at a time.
 */
#include "terminal/app/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace terminal {

namespace {
int gPipe[2] = {-1, -1};
struct sigaction gOldTerm {}, gOldInt {};

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = ::write(gPipe[1], &byte, 1);
  errno = saved;
}
}  // namespace

QuitSignals::QuitSignals() {
  // Non-blocking ends let pending() stop at an empty pipe and keep the handler from hanging on a
  // full one.
  if (::pipe2(gPipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, &gOldTerm);
  ::sigaction(SIGINT, &sa, &gOldInt);
}

QuitSignals::~QuitSignals() {
  ::sigaction(SIGTERM, &gOldTerm, nullptr);
  ::sigaction(SIGINT, &gOldInt, nullptr);
  for (int& fd : gPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

bool QuitSignals::pending() {
  char buf[16];
  bool any = false;
  while (gPipe[0] >= 0 && ::read(gPipe[0], buf, sizeof buf) > 0) any = true;
  return any;
}

int QuitSignals::fd() const { return gPipe[0]; }

}  // namespace terminal
