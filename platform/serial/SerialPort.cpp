/*
 * Opens a tty in raw mode and moves bytes through it with time-outs. The descriptor is
 * non-blocking, and waiting is left to Poll, which watches the tty together with an eventfd, so
 * that Cancel on another thread can end a wait. Read waits first and then reads once, whereas
 * Write sends first and waits only when the tty takes no more. A port has to be opened before it
 * transfers anything, and Open may be called again, since it closes the old descriptors first.
 */
#include "platform/serial/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace platform {
namespace {

// A speed outside the table, say 921600, becomes B19200 and Open carries on without an error, so a
// new speed needs its own case here.
speed_t BaudConstant(uint32_t baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    default: return B19200;
  }
}

// Separates a line that is gone (Removed) from other failures (Error). EBADF counts as gone, so a
// Write with bytes to send on a closed port gives Removed, whereas Read gets Error from Poll's
// check.
bool IsHangupError(int err) { return err == EIO || err == ENXIO || err == ENODEV || err == EBADF; }

}  // namespace

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const std::string& path, uint32_t baud) {
  Close();
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    lastError_ = errno;
    return false;
  }
  // No sharing: a second opener is refused (best effort; root may still open).
  ::ioctl(fd, TIOCEXCL);
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    // Saved before close, which may overwrite errno.
    lastError_ = errno;
    ::close(fd);
    return false;
  }
  ::cfmakeraw(&tio);
  // cfmakeraw leaves CSTOPB and CRTSCTS as it found them, and below IXOFF and IXANY, so settings
  // of an earlier user of the tty are cleared by hand.
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  // With VMIN 0 a read without input could return 0, which Read takes for a hang-up.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, BaudConstant(baud));
  ::cfsetospeed(&tio, BaudConstant(baud));
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    lastError_ = errno;
    ::close(fd);
    return false;
  }
  cancelFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (cancelFd_ < 0) {
    lastError_ = errno;
    ::close(fd);
    return false;
  }
  // Set last, so a failed Open leaves the port closed.
  fd_ = fd;
  lastError_ = 0;
  return true;
}

void SerialPort::Close() {
  if (fd_ >= 0) {
    // Exclusive use lasts as long as the tty stays open somewhere (a pty
    // whose other side keeps it): give it up, so the port can be opened again.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
  }
  if (cancelFd_ >= 0) ::close(cancelFd_);
  fd_ = -1;
  cancelFd_ = -1;
}

SerialStatus SerialPort::Poll(short events, int timeoutMs) {
  if (fd_ < 0) return SerialStatus::Error;
  pollfd fds[2] = {{fd_, events, 0}, {cancelFd_, POLLIN, 0}};
  // Time-outs of the device itself run on the real clock: they bound how long
  // the hardware may take, not a wait of the system's logic.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int left = timeoutMs;
    if (timeoutMs >= 0) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start).count();
      // After an interrupted poll only the rest is waited for: of 500 ms with 180 spent, 320
      // remain. A negative time-out skips this and stays unlimited.
      left = spent >= timeoutMs ? 0 : static_cast<int>(timeoutMs - spent);
    }
    int n = ::poll(fds, 2, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      lastError_ = errno;
      return SerialStatus::Error;
    }
    if (n == 0) return SerialStatus::Timeout;
    // Tested before the tty, so a pending cancel wins even when input is waiting.
    if (fds[1].revents & POLLIN) return SerialStatus::Cancelled;
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      // Data that arrived before the hang-up is still readable.
      if ((events & POLLIN) && (fds[0].revents & POLLIN)) return SerialStatus::Ok;
      lastError_ = EIO;
      return SerialStatus::Removed;
    }
    if (fds[0].revents & events) return SerialStatus::Ok;
  }
}

SerialStatus SerialPort::WaitReadable(int timeoutMs) { return Poll(POLLIN, timeoutMs); }

SerialStatus SerialPort::Read(void* buf, size_t size, size_t& got, int timeoutMs) {
  got = 0;
  SerialStatus st = Poll(POLLIN, timeoutMs);
  if (st != SerialStatus::Ok) return st;
  for (;;) {
    ssize_t n = ::read(fd_, buf, size);
    if (n > 0) {
      got = static_cast<size_t>(n);
      return SerialStatus::Ok;
    }
    if (n == 0) {
      lastError_ = EIO;
      return SerialStatus::Removed;
    }
    if (errno == EINTR) continue;
    // The input can be gone again by now, for instance through PurgeInput; this counts as Timeout
    // without waiting a second time.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return SerialStatus::Timeout;
    lastError_ = errno;
    return IsHangupError(errno) ? SerialStatus::Removed : SerialStatus::Error;
  }
}

SerialStatus SerialPort::Write(const void* buf, size_t size, size_t& written, int timeoutMs) {
  written = 0;
  const auto* p = static_cast<const uint8_t*>(buf);
  while (written < size) {
    ssize_t n = ::write(fd_, p + written, size - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // On any result but Ok, `written` keeps the bytes already accepted, so the caller can go on
      // from there.
      SerialStatus st = Poll(POLLOUT, timeoutMs);
      if (st != SerialStatus::Ok) return st;
      continue;
    }
    lastError_ = n < 0 ? errno : EIO;
    return IsHangupError(lastError_) ? SerialStatus::Removed : SerialStatus::Error;
  }
  return SerialStatus::Ok;
}

void SerialPort::PurgeInput() {
  if (fd_ >= 0) ::tcflush(fd_, TCIFLUSH);
}

void SerialPort::PurgeOutput() {
  if (fd_ >= 0) ::tcflush(fd_, TCOFLUSH);
}

bool SerialPort::SetDtr(bool on) {
  if (fd_ < 0) return false;
  int bits = TIOCM_DTR;
  if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return true;
  // A pseudo-terminal has no modem lines.
  return errno == ENOTTY || errno == EINVAL;
}

void SerialPort::Cancel() {
  if (cancelFd_ >= 0) {
    uint64_t one = 1;
    // The counter stays above zero until it is read, which is what makes a cancel last.
    ssize_t r = ::write(cancelFd_, &one, sizeof one);
    (void)r;
  }
}

void SerialPort::ResetCancel() {
  if (cancelFd_ >= 0) {
    uint64_t v;
    // One read zeroes the counter however often Cancel ran; with none pending it returns at once,
    // as the eventfd is non-blocking.
    ssize_t r = ::read(cancelFd_, &v, sizeof v);
    (void)r;
  }
}

}  // namespace platform
