/*
 * Runs one QMI device over a descriptor: a reader thread polls it, feeds the bytes to a QmuxParser
 * and passes each frame to OnFrame, which completes a waiting control transaction or delivers to
 * the registered clients. Callers' threads write through Send, and CtlTransaction pairs such a
 * write with the answer the reader stores. Any end of the descriptor leads to OnRemoved, which
 * wakes the clients, the control waiters and those waiting on the removal event. Routing, control
 * state and writing have separate mutexes.
 */
#include "platform/qmidevice/QmuxDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/qmidevice/QmuxClient.h"

namespace platform {

namespace {

int OpenUnixSeqpacket(const std::string& socketPath, int& error) {
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path needs room for its terminating null, which the copy below includes, so a path as long
  // as sun_path is refused too.
  if (socketPath.size() >= sizeof addr.sun_path) {
    ::close(fd);
    error = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string Hex(uint8_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[v >> 4] + kDigits[v & 0x0F];
}

}  // namespace

std::shared_ptr<QmuxDevice> QmuxDevice::Open(const std::string& path, int& error, Diagnostic diagnostic) {
  error = 0;
  int fd = -1;
  bool isSocket = false;
  if (path.rfind("unix:", 0) == 0) {
    fd = OpenUnixSeqpacket(path.substr(5), error);
    isSocket = true;
  } else {
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      error = errno;
    } else if (::isatty(fd)) {
      // A pseudo-terminal stands in for the device: carry bytes unchanged.
      termios tio{};
      if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
      }
    }
  }
  if (fd < 0) return nullptr;
  std::shared_ptr<QmuxDevice> device(new QmuxDevice(fd, path, isSocket, std::move(diagnostic)));
  // The thread starts only once the constructor has finished, so ReaderLoop finds stopFd_ and the
  // other members set.
  device->Start();
  return device;
}

std::shared_ptr<QmuxDevice> QmuxDevice::Adopt(int fd, const std::string& name, Diagnostic diagnostic) {
  int type = 0;
  socklen_t len = sizeof type;
  // SO_TYPE can be read only from a socket, so success alone tells Send which system call to use.
  const bool isSocket = ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0;
  std::shared_ptr<QmuxDevice> device(new QmuxDevice(fd, name, isSocket, std::move(diagnostic)));
  device->Start();
  return device;
}

QmuxDevice::QmuxDevice(int fd, std::string path, bool isSocket, Diagnostic diagnostic)
    : fd_(fd), path_(std::move(path)), isSocket_(isSocket), diagnostic_(std::move(diagnostic)) {
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

void QmuxDevice::Start() {
  reader_ = std::thread([this] { ReaderLoop(); });
}

// Each client holds a shared_ptr to the device, so none is left by now. The eventfd wakes the
// reader's endless poll, and the join must come before the closes or the reader could poll a
// closed or reused descriptor.
QmuxDevice::~QmuxDevice() {
  if (stopFd_ >= 0) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(stopFd_, &one, sizeof one);
  }
  if (reader_.joinable()) reader_.join();
  if (stopFd_ >= 0) ::close(stopFd_);
  ::close(fd_);
}

void QmuxDevice::Diag(const std::string& line) {
  if (diagnostic_) diagnostic_(line);
}

void QmuxDevice::ReaderLoop() {
  // The parser lives on the reader thread alone, so it needs no lock, and it keeps a partial frame
  // between reads.
  QmuxParser parser([this](QmuxFrame&& frame) { OnFrame(std::move(frame)); },
                    [this](const std::string& error) { Diag("QMI device " + path_ + ": " + error); });
  std::vector<uint8_t> buf(4096);
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    const int n = ::poll(fds, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      OnRemoved(std::string("poll failed: ") + std::strerror(errno));
      return;
    }
    // A stop ends the loop without OnRemoved, since the object is being destroyed and the device
    // itself may still be there.
    if (fds[1].revents) return;  // stop
    // Input is read before a hang-up is considered, so bytes that arrived just ahead of it are
    // still parsed.
    if (fds[0].revents & POLLIN) {
      const ssize_t got = ::read(fd_, buf.data(), buf.size());
      if (got > 0) {
        parser.Feed(buf.data(), static_cast<size_t>(got));
        continue;
      }
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      OnRemoved(got == 0 ? "end of file" : std::string("read failed: ") + std::strerror(errno));
      return;
    }
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      OnRemoved("hang-up");
      return;
    }
  }
}

void QmuxDevice::OnFrame(QmuxFrame&& frame) {
  if (frame.service == kQmiCtlService) {
    CtlMessage msg;
    if (!ParseCtlSdu(frame.sdu, msg)) {
      Diag("QMI device " + path_ + ": malformed control message disregarded");
      return;
    }
    // Only a response whose transaction id is pending is consumed here. Other control messages,
    // such as indications or answers that come after the time-out, go on to the clients of the
    // control service.
    if (msg.flags == 0x01) {
      std::lock_guard<std::mutex> lock(ctlMutex_);
      auto it = ctlPending_.find(msg.transactionId);
      if (it != ctlPending_.end()) {
        ctlPending_.erase(it);
        ctlAnswers_[msg.transactionId] = std::move(msg);
        ctlCv_.notify_all();
        return;
      }
    }
  }
  bool delivered = false;
  {
    std::lock_guard<std::mutex> lock(routeMutex_);
    if (frame.clientId == kQmiBroadcastClient || frame.service == kQmiCtlService) {
      // Keys sort by service first, so starting at client id 0 and stopping at the next service
      // visits all of its clients. Control messages take this path whatever their client id.
      for (auto it = clients_.lower_bound({frame.service, 0});
           it != clients_.end() && it->first.first == frame.service; ++it) {
        it->second->Deliver(std::vector<uint8_t>(frame.sdu));
        delivered = true;
      }
    } else {
      auto range = clients_.equal_range({frame.service, frame.clientId});
      for (auto it = range.first; it != range.second; ++it) {
        it->second->Deliver(std::vector<uint8_t>(frame.sdu));
        delivered = true;
      }
    }
  }
  // A broadcast that nobody listens to is normal and stays silent; a message to one particular id
  // is reported.
  if (!delivered && frame.clientId != kQmiBroadcastClient)
    Diag("QMI device " + path_ + ": message for service " + Hex(frame.service) + ", client " +
         Hex(frame.clientId) + " has no client; disregarded");
}

void QmuxDevice::OnRemoved(const std::string& why) {
  // The reader and MarkRemoved may both get here; the exchange lets only the first carry on, so
  // the removal is reported once.
  if (removed_.exchange(true)) return;
  Diag("QMI device " + path_ + " removed (" + why + ")");
  {
    std::lock_guard<std::mutex> lock(routeMutex_);
    for (auto& [key, client] : clients_) client->DeviceGone();
  }
  {
    // removed_ is already set, and taking the mutex before notifying closes the gap in which a
    // waiter has tested its condition but is not yet asleep and would miss the wake-up.
    std::lock_guard<std::mutex> lock(ctlMutex_);
    ctlCv_.notify_all();
  }
  removedEvent_->Set();
}

void QmuxDevice::MarkRemoved() { OnRemoved("the device node was removed"); }

bool QmuxDevice::Send(uint8_t service, uint8_t clientId, const uint8_t* sdu, size_t size, int& error) {
  if (removed_) {
    error = ENODEV;
    return false;
  }
  const std::vector<uint8_t> frame = BuildQmuxFrame(kQmuxFromHost, service, clientId, sdu, size);
  // The lock covers the whole loop, so the pieces of a partly written frame cannot mix with
  // another thread's frame.
  std::lock_guard<std::mutex> lock(writeMutex_);
  size_t done = 0;
  while (done < frame.size()) {
    // MSG_NOSIGNAL makes a write to a closed peer return EPIPE instead of raising SIGPIPE, which
    // would by default end the process.
    const ssize_t n = isSocket_ ? ::send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL)
                                : ::write(fd_, frame.data() + done, frame.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool QmuxDevice::CtlTransaction(CtlMessage& request, CtlMessage& response, int& error) {
  uint8_t tid;
  {
    std::lock_guard<std::mutex> lock(ctlMutex_);
    do {
      // The 8-bit counter wraps, and both 0 and ids still in flight are passed over: after 255
      // comes 1, or 2 if 1 is pending.
      ++ctlTransaction_;
    } while (ctlTransaction_ == 0 || ctlPending_.count(ctlTransaction_));
    tid = ctlTransaction_;
    // The id is registered before sending, because the reader may see the answer before this
    // thread starts to wait.
    ctlPending_[tid] = true;
  }
  request.flags = 0x00;
  request.transactionId = tid;
  const std::vector<uint8_t> sdu = BuildCtlSdu(request);
  if (!Send(kQmiCtlService, 0, sdu.data(), sdu.size(), error)) {
    std::lock_guard<std::mutex> lock(ctlMutex_);
    ctlPending_.erase(tid);
    return false;
  }
  // The control service's time-out belongs to the driver this layer stands
  // in for, not to the system's logic, so it runs on real time: a test clock
  // that runs faster must not make a device that answers in time look dead.
  std::unique_lock<std::mutex> lock(ctlMutex_);
  const bool answered = ctlCv_.wait_for(lock, std::chrono::milliseconds(kCtlTimeoutMs),
                                        [&] { return ctlAnswers_.count(tid) || removed_; });
  // The wait also ends on removal, so the answer is looked up again; one that did arrive counts
  // even if the device has gone since.
  if (!answered || !ctlAnswers_.count(tid)) {
    ctlPending_.erase(tid);
    error = removed_ ? ENODEV : ETIMEDOUT;
    return false;
  }
  response = std::move(ctlAnswers_[tid]);
  ctlAnswers_.erase(tid);
  return true;
}

std::shared_ptr<QmuxClient> QmuxDevice::OpenClient(uint8_t service, int& error) {
  error = 0;
  if (removed_) {
    error = ENODEV;
    return nullptr;
  }
  uint8_t clientId = 0;
  if (service != kQmiCtlService) {
    CtlMessage request, response;
    request.messageId = kCtlAllocateClientId;
    request.tlvs.push_back({0x01, {service}});
    if (!CtlTransaction(request, response, error)) return nullptr;
    const auto* result = response.Find(0x02);
    const auto* id = response.Find(0x01);
    // TLV 0x02 must hold four bytes whose first two, little-endian, are zero for success. TLV 0x01
    // must echo the service and then give the id: {0x01, 0x05} for service 1 yields client id 5.
    if (!result || result->size() != 4 || ((*result)[0] | ((*result)[1] << 8)) != 0 || !id || id->size() != 2 ||
        (*id)[0] != service) {
      Diag("QMI device " + path_ + ": no client id allocated for service " + Hex(service));
      error = EBUSY;
      return nullptr;
    }
    clientId = (*id)[1];
  }
  auto client = std::make_shared<QmuxClient>(shared_from_this(), service, clientId);
  std::lock_guard<std::mutex> lock(routeMutex_);
  // The map stores a raw pointer and does not own the client; ReleaseClient, reached from the
  // client's destructor at the latest, takes it out again.
  clients_.emplace(std::make_pair(service, clientId), client.get());
  return client;
}

void QmuxDevice::ReleaseClient(QmuxClient* client) {
  {
    std::lock_guard<std::mutex> lock(routeMutex_);
    auto range = clients_.equal_range({client->Service(), client->ClientId()});
    // Control clients all share the key (0, 0), so the entry is found by its pointer.
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == client) {
        clients_.erase(it);
        break;
      }
  }
  if (client->Service() == kQmiCtlService || removed_) return;
  CtlMessage request, response;
  request.messageId = kCtlReleaseClientId;
  request.tlvs.push_back({0x01, {client->Service(), client->ClientId()}});
  int error = 0;
  if (!CtlTransaction(request, response, error))
    Diag("QMI device " + path_ + ": client id " + std::to_string(client->ClientId()) + " of service " +
         Hex(client->Service()) + " not released (" + std::strerror(error) + ")");
}

}  // namespace platform
