#include "download/HttpConnection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Index just past the empty line that ends a header ("\n\n" or "\n\r\n"),
// looking at lines that end in [from, to); 0 when there is none yet.
size_t FindHeaderEnd(const char* p, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (p[i] != '\n') continue;
    if (i + 1 < to && p[i + 1] == '\n') return i + 2;
    if (i + 2 < to && p[i + 1] == '\r' && p[i + 2] == '\n') return i + 3;
  }
  return 0;
}

}  // namespace

bool CHttpConnection::Connect(const std::vector<platform::SocketAddress>& addresses, uint32_t timeoutMs) {
  if (connected_) return false;
  for (const auto& a : addresses) {
    if (socket_.Connect(a, timeoutMs)) {
      connected_ = true;
      headerRead_ = false;
      headerValid_ = false;
      headerBad_ = false;
      headerLength_ = 0;
      return true;
    }
  }
  return false;
}

int CHttpConnection::BuildGetRequest(const std::string& host, const std::string& path, int64_t start,
                                     int64_t end) {
  std::memset(request_, 0, sizeof request_);
  requestLength_ = 0;
  std::string r;
  r.reserve(256);
  r += "GET " + path + " HTTP/1.1\r\n";
  r += "Host:" + host + "\r\n";
  r += "Accept:*/*\r\n";
  r += "User-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n";
  r += "Connection:Keep-Alive\r\n";
  if (start > 0) {
    r += "Range: bytes=" + std::to_string(start) + "-";
    if (end > start) r += std::to_string(end - 1);
    r += "\r\n";
  }
  r += "\r\n";
  if (r.size() + 1 > sizeof request_) return -1;
  std::memcpy(request_, r.data(), r.size());
  requestLength_ = r.size();
  return static_cast<int>(requestLength_);
}

bool CHttpConnection::Send() {
  if (!connected_ || requestLength_ == 0) return false;
  if (!socket_.SendAll(request_, requestLength_)) return false;
  return ReadHeader();
}

bool CHttpConnection::ReadHeader() {
  if (headerRead_) return headerValid_;
  headerRead_ = true;
  size_t len = 0;
  while (len < sizeof header_) {
    // Look at what has arrived without taking it, then take only the header
    // bytes: whatever follows the empty line stays queued as body.
    const size_t n = socket_.Peek(header_ + len, sizeof header_ - len, lastStatus_);
    if (n == 0) break;
    const size_t end = FindHeaderEnd(header_, len >= 2 ? len - 2 : 0, len + n);
    size_t take = end ? end - len : n;
    while (take > 0) {
      const size_t got = socket_.Receive(header_ + len, take, lastStatus_);
      if (got == 0) {
        headerLength_ = len;
        return false;
      }
      len += got;
      take -= got;
    }
    if (end) {
      headerLength_ = len;
      headerValid_ = parsed_.Parse(std::string_view(header_, len));
      headerBad_ = !headerValid_;
      return headerValid_;
    }
  }
  headerLength_ = len;
  headerBad_ = len == sizeof header_;  // no end within the field
  return false;
}

int CHttpConnection::GetHeaderValue(const char* name, char* buffer, size_t size) const {
  if (!headerValid_ || !name) return -1;
  const std::string* v = parsed_.Find(name);
  if (!v) return -1;
  if (buffer && size > 0) {
    const size_t n = std::min(v->size(), size - 1);
    std::memcpy(buffer, v->data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(v->size());
}

size_t CHttpConnection::Receive(void* buffer, size_t size) {
  if (!connected_) return 0;
  const size_t n = socket_.Receive(buffer, size, lastStatus_);
  if (n == 0) Close();
  return n;
}

bool CHttpConnection::Close() {
  connected_ = false;
  return socket_.Close();
}
