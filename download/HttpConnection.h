#pragma once
// One HTTP/1.1 exchange over one TCP connection: connect, send a GET request
// (with a byte range when asked), read the response header, then hand out the
// body. Made on the stack of its user for one exchange; closed by its
// destructor. The request and the header live in fixed 1024-byte fields: a
// request that does not fit is refused, a header that does not fit fails the
// exchange (no header byte is ever taken for body data).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "download/HttpHeader.h"
#include "platform/net/TcpSocket.h"

class CHttpConnection {
 public:
  using RecvStatus = platform::TcpSocket::RecvStatus;
  static constexpr size_t kFieldSize = 1024;

  CHttpConnection() = default;
  ~CHttpConnection() { Close(); }
  CHttpConnection(const CHttpConnection&) = delete;
  CHttpConnection& operator=(const CHttpConnection&) = delete;

  // Connects to the first of `addresses` that accepts, waiting at most
  // `timeoutMs` for each.
  bool Connect(const std::vector<platform::SocketAddress>& addresses, uint32_t timeoutMs);
  // Receive time-out of every later wait (0: none).
  void SetTimeout(uint32_t ms) { m_socket.SetReceiveTimeout(ms); }
  // Waits end early once `*cancel` is true.
  void SetCancelFlag(const std::atomic<bool>* cancel) { m_socket.SetCancelFlag(cancel); }

  // Fills the request field with the GET request for `path` on `host`; from
  // byte `start` to `end` (exclusive) when start > 0, the whole object when
  // start is 0. Returns the request's length, or -1 (field cleared) when it
  // does not fit the field.
  int BuildGetRequest(const std::string& host, const std::string& path, int64_t start, int64_t end);
  const char* Request() const { return m_szRequest; }

  // Sends the request and reads the response header. False when not
  // connected, when sending fails, or when no valid header arrives.
  bool Send();
  // Reads the header once per connection; true when a complete, valid header
  // was read.
  bool ReadHeader();
  // After a failed ReadHeader: true when the server's header arrived but is
  // not valid HTTP or does not fit the field (as opposed to a connection
  // that closed or went silent first).
  bool HeaderInvalid() const { return m_bHeaderRead && m_bHeaderBad; }
  const CHttpHeader& Header() const { return m_parsed; }
  std::string_view RawHeader() const { return {m_szHeader, m_nHeaderLength}; }
  // Copies the value of header field `name` (any case, blanks trimmed) into
  // `buffer` with a terminator, never more than `size` bytes in all; returns
  // the value's length, or -1 when there is no header or no such field.
  int GetHeaderValue(const char* name, char* buffer, size_t size) const;

  // One receive of at most `size` body bytes; 0 when not connected, closed,
  // timed out or cancelled (the connection is then closed; LastStatus says why).
  size_t Receive(void* buffer, size_t size);
  RecvStatus LastStatus() const { return m_lastStatus; }
  // True when the peer has sent bytes beyond what was read so far.
  bool HasPendingData() { return m_socket.HasPendingData(); }

  bool IsConnected() const { return m_bConnected; }
  bool Close();

 private:
  char m_szRequest[kFieldSize] = {};
  char m_szHeader[kFieldSize] = {};
  bool m_bConnected = false;
  platform::TcpSocket m_socket;
  bool m_bHeaderRead = false;
  bool m_bHeaderValid = false;
  bool m_bHeaderBad = false;
  size_t m_nHeaderLength = 0;
  size_t m_nRequestLength = 0;
  CHttpHeader m_parsed;
  RecvStatus m_lastStatus = RecvStatus::Data;
};
