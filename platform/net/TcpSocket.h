#pragma once
// TCP client sockets: the stand-in for the Windows Sockets calls of the
// system. Name resolution through getaddrinfo, sends with MSG_NOSIGNAL (a
// peer that hangs up never raises SIGPIPE), and every wait (connect, receive)
// bounded by a time-out taken from the injectable clock, so tests can run long
// time-outs in milliseconds. A wait also ends early when the caller's cancel
// flag is raised.

#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct SocketAddress {
  sockaddr_storage addr{};
  socklen_t length = 0;
  int family = 0;
};

// Resolves `host` (a name or a numeric address) for TCP on `port`. Empty when
// it does not resolve.
std::vector<SocketAddress> ResolveTcp(const std::string& host, uint16_t port);

class TcpSocket {
 public:
  // How a receive ended when it returned no data.
  enum class RecvStatus { Data, Closed, TimedOut, Cancelled, Failed };

  TcpSocket() = default;
  ~TcpSocket() { Close(); }
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The wait of every later call ends early once `*cancel` is true.
  void SetCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }
  void SetReceiveTimeout(uint32_t ms) { recvTimeoutMs_ = ms; }

  // Connects to `address` within `timeoutMs` clock milliseconds.
  bool Connect(const SocketAddress& address, uint32_t timeoutMs);
  // Sends every byte (or fails).
  bool SendAll(const void* data, size_t size);
  // One receive of at most `size` bytes, waiting at most the receive time-out.
  // Returns the byte count (> 0) with status Data, or 0 with the reason.
  size_t Receive(void* buffer, size_t size, RecvStatus& status);
  // Like Receive but leaves the bytes queued.
  size_t Peek(void* buffer, size_t size, RecvStatus& status);
  // True when bytes are queued right now (no wait).
  bool HasPendingData();
  bool Close();

 private:
  size_t ReceiveWith(void* buffer, size_t size, int flags, RecvStatus& status);
  // Waits for `events` on the socket; 1 ready, 0 timed out, -1 cancelled, -2 failed.
  int WaitFor(short events, uint32_t timeoutMs);

  int fd_ = -1;
  uint32_t recvTimeoutMs_ = 0;  // 0: no limit
  const std::atomic<bool>* cancel_ = nullptr;
};

}  // namespace platform
