/*
 * Runs one GET exchange on a socket: Connect opens it, BuildGetRequest fills the request field,
 * Send transmits that field and reads the header, and Receive then hands out the body. Send needs
 * both an open connection and a built request. The header is peeked before it is taken, so the
 * bytes behind it remain in the socket for Receive.
 */
#include "download/HttpConnection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Index just past the empty line that ends a header ("\n\n" or "\n\r\n"),
// looking at lines that end in [from, to); 0 when there is none yet.
size_t FindHeaderEnd(const char* p, size_t from, size_t to) {
  // Both lookahead checks stop at `to`, so an ending that has only partly arrived counts as not
  // found yet. In "A:b\r\n\r\n" the '\n' at index 4 starts the match and the result is 7.
  for (size_t i = from; i < to; ++i) {
    if (p[i] != '\n') continue;
    if (i + 1 < to && p[i + 1] == '\n') return i + 2;
    if (i + 2 < to && p[i + 1] == '\r' && p[i + 2] == '\n') return i + 3;
  }
  return 0;
}

}  // namespace

bool CHttpConnection::Connect(const std::vector<platform::SocketAddress>& addresses, uint32_t timeoutMs) {
  if (m_bConnected) return false;
  for (const auto& a : addresses) {
    if (m_socket.Connect(a, timeoutMs)) {
      m_bConnected = true;
      m_bHeaderRead = false;
      m_bHeaderValid = false;
      m_bHeaderBad = false;
      m_nHeaderLength = 0;
      return true;
    }
  }
  return false;
}

int CHttpConnection::BuildGetRequest(const std::string& host, const std::string& path, int64_t start,
                                     int64_t end) {
  std::memset(m_szRequest, 0, sizeof m_szRequest);
  m_nRequestLength = 0;
  std::string r;
  r.reserve(256);
  r += "GET " + path + " HTTP/1.1\r\n";
  r += "Host:" + host + "\r\n";
  r += "Accept:*/*\r\n";
  r += "User-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n";
  r += "Connection:Keep-Alive\r\n";
  if (start > 0) {
    r += "Range: bytes=" + std::to_string(start) + "-";
    // HTTP ranges name their last byte, hence the - 1: start 204800 and end 409600 give
    // "bytes=204800-409599". An `end` not above `start` leaves the range open to the end of the
    // object.
    if (end > start) r += std::to_string(end - 1);
    r += "\r\n";
  }
  r += "\r\n";
  // The + 1 keeps room for a terminating zero, left by the memset, so Request() can be read as a C
  // string.
  if (r.size() + 1 > sizeof m_szRequest) return -1;
  std::memcpy(m_szRequest, r.data(), r.size());
  m_nRequestLength = r.size();
  return static_cast<int>(m_nRequestLength);
}

bool CHttpConnection::Send() {
  if (!m_bConnected || m_nRequestLength == 0) return false;
  if (!m_socket.SendAll(m_szRequest, m_nRequestLength)) return false;
  return ReadHeader();
}

bool CHttpConnection::ReadHeader() {
  if (m_bHeaderRead) return m_bHeaderValid;
  // Set before reading, so a failed attempt is final: later calls return false without touching
  // the socket.
  m_bHeaderRead = true;
  size_t len = 0;
  while (len < sizeof m_szHeader) {
    // Look at what has arrived without taking it, then take only the header
    // bytes: whatever follows the empty line stays queued as body.
    const size_t n = m_socket.Peek(m_szHeader + len, sizeof m_szHeader - len, m_lastStatus);
    if (n == 0) break;
    // The ending may be split between arrivals, so the search backs up two bytes: with "\n\r"
    // already taken and "\n" new, the match starts at len - 2.
    const size_t end = FindHeaderEnd(m_szHeader, len >= 2 ? len - 2 : 0, len + n);
    size_t take = end ? end - len : n;
    while (take > 0) {
      const size_t got = m_socket.Receive(m_szHeader + len, take, m_lastStatus);
      if (got == 0) {
        m_nHeaderLength = len;
        return false;
      }
      len += got;
      take -= got;
    }
    if (end) {
      m_nHeaderLength = len;
      m_bHeaderValid = m_parsed.Parse(std::string_view(m_szHeader, len));
      m_bHeaderBad = !m_bHeaderValid;
      return m_bHeaderValid;
    }
  }
  m_nHeaderLength = len;
  m_bHeaderBad = len == sizeof m_szHeader;  // no end within the field
  return false;
}

int CHttpConnection::GetHeaderValue(const char* name, char* buffer, size_t size) const {
  if (!m_bHeaderValid || !name) return -1;
  const std::string* v = m_parsed.Find(name);
  if (!v) return -1;
  if (buffer && size > 0) {
    // A long value is cut to size - 1 bytes, but the full length is returned, so a result of
    // `size` or more tells the caller it was cut.
    const size_t n = std::min(v->size(), size - 1);
    std::memcpy(buffer, v->data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(v->size());
}

size_t CHttpConnection::Receive(void* buffer, size_t size) {
  if (!m_bConnected) return 0;
  const size_t n = m_socket.Receive(buffer, size, m_lastStatus);
  if (n == 0) Close();
  return n;
}

bool CHttpConnection::Close() {
  m_bConnected = false;
  return m_socket.Close();
}
