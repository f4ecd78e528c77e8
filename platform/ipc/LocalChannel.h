#pragma once
// A small local channel between two copies of one program of one user: a
// Unix stream socket in $XDG_RUNTIME_DIR (or /tmp), usable by its owner
// only. The server takes one short text line per connection and hands it to
// its handler on the server's own thread; connections from another user are
// refused (peer credentials).

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace platform {

// The folder for per-user runtime files: $XDG_RUNTIME_DIR when it is an
// absolute path, else /tmp.
std::string RuntimeFolder();

class LocalChannelServer {
 public:
  using Handler = std::function<void(const std::string& line)>;
  LocalChannelServer() = default;
  ~LocalChannelServer();
  LocalChannelServer(const LocalChannelServer&) = delete;
  LocalChannelServer& operator=(const LocalChannelServer&) = delete;

  // Listens at `path` (a stale socket file left there is replaced: the
  // caller holds the program's single-instance lock). False with `error`.
  bool Start(const std::string& path, Handler handler, std::string* error = nullptr);
  void Stop();

 private:
  void Run();
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  std::string path_;
  Handler handler_;
  std::thread thread_;
};

// Sends one line to the server at `path`; false when nobody listens.
bool SendLocalMessage(const std::string& path, const std::string& line, std::string* error = nullptr);

}  // namespace platform
