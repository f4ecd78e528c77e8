#pragma once
// A pseudo-terminal for the serial tests: the test holds the master side and
// our port opens the slave path. The slave is left at the kernel's defaults.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace terminal::test {

class PtyPeer {
 public:
  PtyPeer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      path_ = ptsname(master_);
    }
  }
  ~PtyPeer() { Close(); }
  void Close() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  int fd() const { return master_; }
  const std::string& path() const { return path_; }
  bool Write(std::string_view s) const {
    return ::write(master_, s.data(), s.size()) == static_cast<ssize_t>(s.size());
  }
  // Reads what arrives within `ms` milliseconds of quiet.
  std::string ReadSome(int ms = 200) const {
    std::string out;
    char buf[4096];
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, ms) > 0) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }

 private:
  int master_ = -1;
  std::string path_;
};

// Waits until `fd` has bytes to read.
inline bool WaitReadable(int fd, int ms = 2000) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

}  // namespace terminal::test
