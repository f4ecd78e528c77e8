/*
 * Resolves host names and runs a TCP client connection over a non-blocking descriptor. Connect,
 * send and receive try the system call first and, when it would block, go through one shared wait
 * that watches the clock and the cancel flag. The object owns its descriptor: Connect closes an
 * earlier one, and a failed Connect leaves the socket closed. Cancel flag and receive time-out
 * belong to the object and stay set across connections.
 */
#include "platform/net/TcpSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win32/Clock.h"

namespace platform {

namespace {
// Longest real time a wait blocks before it looks at the clock and the
// cancel flag again.
constexpr int kSliceMs = 50;
}  // namespace

std::vector<SocketAddress> ResolveTcp(const std::string& host, uint16_t port) {
  std::vector<SocketAddress> out;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* res = nullptr;
  const std::string service = std::to_string(port);
  int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &res);
  if (rc == EAI_BADFLAGS || (rc != 0 && (hints.ai_flags & AI_ADDRCONFIG))) {
    // Loopback-only machines report no configured address family.
    hints.ai_flags = 0;
    rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &res);
  }
  if (rc != 0) return out;
  for (addrinfo* ai = res; ai; ai = ai->ai_next) {
    // An address larger than the storage would overrun it in the copy below, so it is passed over.
    if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress a;
    std::memcpy(&a.addr, ai->ai_addr, ai->ai_addrlen);
    a.length = ai->ai_addrlen;
    a.family = ai->ai_family;
    out.push_back(a);
  }
  ::freeaddrinfo(res);
  return out;
}

// A `timeoutMs` of 0 waits without limit. With 120 and a clock in real time, the polls last about
// 50, 50 and 20 ms; a slice that ends without an event goes round again.
int TcpSocket::WaitFor(short events, uint32_t timeoutMs) {
  const uint64_t start = Clock().Ticks();
  for (;;) {
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) return -1;
    int slice = kSliceMs;
    if (timeoutMs != 0) {
      const uint64_t elapsed = Clock().Ticks() - start;
      if (elapsed >= timeoutMs) return 0;
      slice = static_cast<int>(std::min<uint64_t>(kSliceMs, timeoutMs - elapsed));
    }
    pollfd p{fd_, events, 0};
    const int rc = ::poll(&p, 1, slice);
    // poll also reports errors and hang-ups here, so 1 means the next call will not block, not
    // that it will succeed.
    if (rc > 0) return 1;
    if (rc < 0 && errno != EINTR) return -2;
  }
}

bool TcpSocket::Connect(const SocketAddress& address, uint32_t timeoutMs) {
  Close();
  fd_ = ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd_ < 0) return false;
  int rc = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address.addr), address.length);
  if (rc != 0 && errno != EINPROGRESS) {
    Close();
    return false;
  }
  if (rc != 0) {
    if (WaitFor(POLLOUT, timeoutMs) != 1) {
      Close();
      return false;
    }
    int err = 0;
    socklen_t len = sizeof err;
    // A socket turns writable when the connection attempt fails too; SO_ERROR tells the two apart.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      Close();
      return false;
    }
  }
  // Turns off the delay that gathers small writes. The result is ignored, as the connection works
  // without it.
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

// On failure part of the data may already have been sent, and the count is not reported.
bool TcpSocket::SendAll(const void* data, size_t size) {
  if (fd_ < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd_, p, size, MSG_NOSIGNAL);
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Sending borrows the receive time-out. It limits each wait, not the whole transfer, and
      // starts afresh after progress.
      if (WaitFor(POLLOUT, recvTimeoutMs_) != 1) return false;
      continue;
    }
    return false;
  }
  return true;
}

// `size` must be above 0: a receive of no bytes returns 0, which would read as Closed.
size_t TcpSocket::ReceiveWith(void* buffer, size_t size, int flags, RecvStatus& status) {
  if (fd_ < 0) {
    status = RecvStatus::Failed;
    return 0;
  }
  for (;;) {
    // Try first: while data flows, a receive costs one system call.
    const ssize_t n = ::recv(fd_, buffer, size, flags | MSG_DONTWAIT);
    if (n > 0) {
      status = RecvStatus::Data;
      return static_cast<size_t>(n);
    }
    if (n == 0) {
      status = RecvStatus::Closed;
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      status = RecvStatus::Failed;
      return 0;
    }
    switch (WaitFor(POLLIN, recvTimeoutMs_)) {
      // Leaves only the switch; the loop then tries the receive again, since readiness does not
      // promise data.
      case 1: break;
      case 0: status = RecvStatus::TimedOut; return 0;
      case -1: status = RecvStatus::Cancelled; return 0;
      default: status = RecvStatus::Failed; return 0;
    }
  }
}

size_t TcpSocket::Receive(void* buffer, size_t size, RecvStatus& status) {
  return ReceiveWith(buffer, size, 0, status);
}

size_t TcpSocket::Peek(void* buffer, size_t size, RecvStatus& status) {
  return ReceiveWith(buffer, size, MSG_PEEK, status);
}

// A peer that has closed and a socket error both give false, like an empty queue.
bool TcpSocket::HasPendingData() {
  if (fd_ < 0) return false;
  char c;
  return ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

bool TcpSocket::Close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  // Cleared before closing so that a second Close, or the destructor, cannot close a number the
  // system has since reused.
  fd_ = -1;
  return ::close(fd) == 0;
}

}  // namespace platform
