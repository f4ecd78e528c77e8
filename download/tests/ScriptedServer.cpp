/*
 * Listens on a loopback port and starts an accept thread, which gives each connection its own
 * thread. That thread reads one request, extracts its byte range, calls the handler and closes the
 * socket. Accepting, reading and Hang wait in polls of 20 ms, so they notice stopping_ soon and
 * Stop can join the threads; a handler that blocks elsewhere holds Stop up.
 */
#include "download/tests/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

ScriptedServer::ScriptedServer(Handler handler) : handler_(std::move(handler)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // sin_port stays 0, so the kernel picks a free port, which getsockname then reports for Url.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  ::listen(listenFd_, 64);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

ScriptedServer::~ScriptedServer() { Stop(); }

std::string ScriptedServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

void ScriptedServer::Stop() {
  stopping_ = true;
  // The accept thread ends first, so connections_ can no longer grow. The swap lets the joins run
  // without the lock and leaves a second call, as from the destructor, nothing to join.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(m_);
    threads.swap(connections_);
  }
  for (auto& t : threads) t.join();
  CloseListener();
}

void ScriptedServer::CloseListener() {
  const int fd = listenFd_.exchange(-1);
  if (fd >= 0) ::close(fd);
}

void ScriptedServer::AcceptLoop() {
  while (!stopping_) {
    const int lfd = listenFd_.load();
    // After CloseListener the thread only idles until Stop; connections already accepted go on.
    if (lfd < 0) {
      ::usleep(20000);
      continue;
    }
    pollfd p{lfd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int index = count_++;
    std::lock_guard<std::mutex> lock(m_);
    connections_.emplace_back([this, fd, index] {
      ScriptedRequest req;
      req.index = index;
      char buf[2048];
      // Read the request up to its empty line (bounded by size and by Stop).
      while (req.text.find("\r\n\r\n") == std::string::npos && req.text.size() < 8192 && !stopping_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.text.append(buf, static_cast<size_t>(n));
      }
      const auto r = req.text.find("Range: bytes=");
      // 13 is the length of the searched text. "Range: bytes=100-199" gives start 100 and end 200,
      // one past the last byte; "bytes=100-" leaves end at -1.
      if (r != std::string::npos) {
        req.start = std::stoll(req.text.substr(r + 13));
        const auto dash = req.text.find('-', r + 13);
        if (dash != std::string::npos && std::isdigit(static_cast<unsigned char>(req.text[dash + 1])))
          req.end = std::stoll(req.text.substr(dash + 1)) + 1;
      }
      if (req.text.find("\r\n\r\n") != std::string::npos) handler_(fd, req, *this);
      ::close(fd);
    });
  }
}

void ScriptedServer::SendBytes(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a hung-up client into an error return instead of a SIGPIPE that would end
    // the test program.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void ScriptedServer::SendText(int fd, const std::string& text) {
  SendBytes(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void ScriptedServer::Hang(int fd) {
  char buf[256];
  while (!stopping_) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
  }
}

void ScriptedServer::ServeFile(int fd, const ScriptedRequest& req, const std::vector<uint8_t>& data) {
  const int64_t size = static_cast<int64_t>(data.size());
  if (req.start < 0) {
    SendText(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n");
    SendBytes(fd, data.data(), data.size());
    return;
  }
  // The end is exclusive and cut to the size: for 1000 bytes, start 900 and end 1100 send 100
  // bytes marked 900-999/1000.
  const int64_t end = req.end < 0 ? size : std::min(req.end, size);
  SendText(fd, "HTTP/1.1 206 Partial Content\r\nContent-Length: " + std::to_string(end - req.start) +
                   "\r\nContent-Range: bytes " + std::to_string(req.start) + "-" + std::to_string(end - 1) + "/" +
                   std::to_string(size) + "\r\n\r\n");
  SendBytes(fd, data.data() + req.start, static_cast<size_t>(end - req.start));
}
