/*
 * A non-blocking flock decides which copy is first; that copy serves the socket, and a later one
 * retries its message there until it is delivered or time runs out. The kernel drops the lock with
 * its descriptor, so a crashed copy leaves only a harmless file.
 */
#include "terminal/app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace terminal {

SingleInstance::SingleInstance(std::string folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
  // Stopped before the lock goes, so the next first copy does not meet this listener.
  server_.Stop();
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool SingleInstance::acquire() {
  if (lockFd_ >= 0) return true;
  const int fd = ::open(lockPath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock to be had: run alone rather than not at all
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  lockFd_ = fd;
  return true;
}

bool SingleInstance::listen(platform::LocalChannelServer::Handler handler, std::string* error) {
  return server_.Start(socketPath(), std::move(handler), error);
}

bool SingleInstance::handOver(const std::string& line, int waitMs, std::string* error) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (platform::SendLocalMessage(socketPath(), line, error)) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace terminal
