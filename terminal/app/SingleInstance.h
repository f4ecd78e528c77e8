#pragma once
// One copy of the program per user: the first copy holds a lock file in the
// user's runtime folder and listens on the user-only local channel beside
// it; a later copy finds the lock taken and hands its request line to the
// first copy (two copies would overwrite each other's settings file).

#include <functional>
#include <string>

#include "platform/ipc/LocalChannel.h"

namespace terminal {

class SingleInstance {
 public:
  // `folder`: the runtime folder; `name`: the program's name.
  SingleInstance(std::string folder, std::string name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this copy is the first (it holds the lock from now on).
  bool acquire();
  // The first copy listens; `handler` runs on the channel's thread.
  bool listen(platform::LocalChannelServer::Handler handler, std::string* error = nullptr);
  void stopListening() { server_.Stop(); }
  // A later copy: sends `line` to the first copy, trying for `waitMs` while
  // it may still be starting. False when it could not be reached.
  bool handOver(const std::string& line, int waitMs, std::string* error = nullptr) const;

  std::string socketPath() const { return folder_ + "/" + name_ + ".sock"; }
  std::string lockPath() const { return folder_ + "/" + name_ + ".lock"; }

 private:
  std::string folder_, name_;
  int lockFd_ = -1;
  platform::LocalChannelServer server_;
};

}  // namespace terminal
