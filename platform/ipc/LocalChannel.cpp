/*
 * Passes one-line messages between processes of the same user over a Unix stream socket. Start
 * binds the socket and launches a thread in Run, which accepts connections one at a time, checks
 * the peer's user id, reads a line and calls the handler. SendLocalMessage is the client side.
 * Stop writes to a pipe that Run polls beside the socket, joins the thread and then closes
 * everything, so Start can be called again afterwards.
 */
#include "platform/ipc/LocalChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Reading ends once this many bytes are held. The test comes before each read of up to 64 bytes,
// so the buffer can grow to 255 + 64 = 319.
constexpr size_t kMaxLine = 256;

bool MakeAddress(const std::string& path, sockaddr_un& addr, std::string* error) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The path must leave room for a terminating zero, which the memset above has already put in
  // place.
  if (path.empty() || path.size() >= sizeof addr.sun_path) {
    if (error) *error = "socket path too long: " + path;
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  return true;
}

// Reads errno, so it has to be called before another system call can change it.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::string RuntimeFolder() {
  if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d == '/') return d;
  return "/tmp";
}

LocalChannelServer::~LocalChannelServer() { Stop(); }

bool LocalChannelServer::Start(const std::string& path, Handler handler, std::string* error) {
  Stop();
  sockaddr_un addr;
  if (!MakeAddress(path, addr, error)) return false;
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    if (error) *error = Errno("socket");
    return false;
  }
  ::unlink(path.c_str());
  // The mask applies to the whole process, so the old one is put back right after bind creates the
  // file.
  const mode_t old = ::umask(077);  // the socket file is the user's alone
  const int b = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (b != 0 || ::listen(fd_, 4) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    // The message is built before Stop, whose close calls could overwrite errno.
    if (error) *error = Errno("cannot listen at " + path);
    Stop();
    return false;
  }
  ::chmod(path.c_str(), 0600);
  path_ = path;
  handler_ = std::move(handler);
  // The thread starts last, as Run uses the descriptors and handler_ without a lock.
  thread_ = std::thread([this] { Run(); });
  return true;
}

// Can be called again or before Start, since closed descriptors are -1 and the path is emptied. It
// must not be called from the handler, which runs on the thread being joined.
void LocalChannelServer::Stop() {
  if (thread_.joinable()) {
    const char c = 'x';
    [[maybe_unused]] ssize_t n = ::write(wake_[1], &c, 1);
    thread_.join();
  }
  for (int* fd : {&fd_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

void LocalChannelServer::Run() {
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The wake pipe is looked at first, so a stop request wins over a waiting connection.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
      ::close(c);  // only the same user may talk to us
      continue;
    }
    // One short line; a peer that does not send it within a second is dropped.
    std::string line;
    char buf[64];
    while (line.size() < kMaxLine && line.find('\n') == std::string::npos) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) break;
      const ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    ::close(c);
    const size_t nl = line.find('\n');
    // The peer is already disconnected here, but the next connection waits until the handler
    // returns. Text after the first newline is dropped: "show\nmore" delivers "show".
    if (nl != std::string::npos && handler_) handler_(line.substr(0, nl));
  }
}

bool SendLocalMessage(const std::string& path, const std::string& line, std::string* error) {
  sockaddr_un addr;
  if (!MakeAddress(path, addr, error)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (error) *error = Errno("socket");
    return false;
  }
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (ok) {
    const std::string msg = line + "\n";
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could end
    // the process. No answer is read, so success means the line was sent, not that it was handled.
    ok = ::send(fd, msg.data(), msg.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(msg.size());
  }
  if (!ok && error) *error = Errno("cannot reach " + path);
  ::close(fd);
  return ok;
}

}  // namespace platform
