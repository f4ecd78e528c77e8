#pragma once
// A tiny TCP server on 127.0.0.1 whose answers a test scripts: for the cases
// nginx cannot produce (broken headers, lying lengths, connections that break
// off or go silent). One thread per connection; all of them end in Stop.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ScriptedRequest {
  std::string text;      // the request as received
  int64_t start = -1;    // the Range line's first byte, -1 without one
  int64_t end = -1;      // its last byte + 1 (-1 when open)
  int index = 0;         // 0 for the first connection, then 1, 2 ...
};

class ScriptedServer {
 public:
  using Handler = std::function<void(int fd, const ScriptedRequest& request, ScriptedServer& server)>;

  explicit ScriptedServer(Handler handler);
  ~ScriptedServer();
  uint16_t Port() const { return port_; }
  std::string Url(const std::string& path) const;
  int Connections() const { return count_.load(); }
  void Stop();
  // Stops accepting: later connections are refused.
  void CloseListener();

  // Helpers for handlers.
  static void SendText(int fd, const std::string& text);
  static void SendBytes(int fd, const uint8_t* data, size_t size);
  // Blocks, sending nothing, until the client hangs up or the server stops.
  void Hang(int fd);
  // A well-behaved answer for `data`: 200 without a Range line, 206 with one.
  static void ServeFile(int fd, const ScriptedRequest& request, const std::vector<uint8_t>& data);

 private:
  void AcceptLoop();
  Handler handler_;
  std::atomic<int> listenFd_{-1};
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> count_{0};
  std::mutex m_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};
