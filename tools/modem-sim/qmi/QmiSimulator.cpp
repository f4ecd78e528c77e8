/*
 * Speaks QMUX to clients over a Unix socket, a pseudo-terminal or an attached descriptor. One
 * thread polls the descriptors and feeds what it reads to the connection's parser, which hands
 * frames to OnFrame. Control requests are answered here by OnCtl, the rest by the modem model, and
 * Route picks the connections and writes or queues the frame. The connection, client and queue
 * tables are shared with calling threads under m_, which is recursive because public methods call
 * one another. Wake makes the loop look at changed state.
 */
#include "tools/modem-sim/qmi/QmiSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/devices/DeviceList.h"

namespace modemsim {

using platform::QmuxFrame;

namespace {
constexpr uint8_t kCtl = 0;
}

QmiSimulator::QmiSimulator() {
  // Created before the thread starts, since Loop puts this descriptor first in its poll list.
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  thread_ = std::thread([this] { Loop(); });
}

// The flag is set before the wake-up, as poll may be waiting without a timeout. The join comes
// before the descriptors are closed, and wakeFd_ goes last because Unplug still writes to it.
QmiSimulator::~QmiSimulator() {
  stop_ = true;
  Wake();
  if (thread_.joinable()) thread_.join();
  Unplug();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

uint64_t QmiSimulator::NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void QmiSimulator::Wake() {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

bool QmiSimulator::ListenSocket(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(m_);
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path needs room for its closing zero: with the 108 bytes Linux gives sun_path, 107
  // characters fit and 108 are refused.
  if (path.size() >= sizeof addr.sun_path) {
    ::close(fd);
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ::unlink(path.c_str());
  // The unlink above clears a leftover socket file, on which bind would fail.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return false;
  }
  listenFd_ = fd;
  socketPath_ = path;
  Wake();
  return true;
}

std::string QmiSimulator::OpenPty() {
  std::lock_guard<std::recursive_mutex> lock(m_);
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return {};
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    ::close(master);
    return {};
  }
  char name[128];
  if (::ptsname_r(master, name, sizeof name) != 0) {
    ::close(master);
    return {};
  }
  // Raw line: the bytes of QMUX frames pass unchanged both ways. Keeping a
  // slave descriptor open means a client closing its side is not a hang-up.
  ptySlaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios tio{};
  if (::tcgetattr(master, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(master, TCSANOW, &tio);
  }
  ptyMaster_ = master;
  ptyPath_ = name;
  AddConnection(master, false);
  return ptyPath_;
}

// The simulator takes over the descriptor: CloseConnection closes it. The socket type query fails
// on anything that is not a socket, and that result decides between send and write later.
bool QmiSimulator::AttachFd(int fd) {
  int type = 0;
  socklen_t len = sizeof type;
  const bool isSocket = ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0;
  std::lock_guard<std::recursive_mutex> lock(m_);
  AddConnection(fd, isSocket);
  return true;
}

// The socket wins when both exist: /tmp/qmi is given as unix:/tmp/qmi, a terminal by its bare
// path.
std::string QmiSimulator::DevicePath() const {
  return !socketPath_.empty() ? "unix:" + socketPath_ : ptyPath_;
}

// The record holds the device path as it is now, so call ListenSocket or OpenPty first. The
// arguments are kept so that SetAdapterFriendlyName can register the same adapter again with one
// field changed.
bool QmiSimulator::RegisterAdapter(const std::string& folder, const std::string& name,
                                   const std::string& friendlyName, const std::string& description,
                                   const std::string& net) {
  std::lock_guard<std::recursive_mutex> lock(m_);
  adapterFolder_ = folder;
  adapterName_ = name;
  adapterDescription_ = description;
  adapterNet_ = net;
  std::vector<std::pair<std::string, std::string>> record = {{"kind", "usb-interface"},
                                                             {"hardware_id", kQmiAdapterHardwareId},
                                                             {"description", description},
                                                             {"friendly_name", friendlyName},
                                                             {"qmi", DevicePath()}};
  if (!net.empty()) record.emplace_back("net", net);
  deviceFile_ = platform::RegisterSimulatedDevice(folder, name, record);
  return !deviceFile_.empty();
}

bool QmiSimulator::SetAdapterFriendlyName(const std::string& friendlyName) {
  std::lock_guard<std::recursive_mutex> lock(m_);
  if (deviceFile_.empty()) return false;
  return RegisterAdapter(adapterFolder_, adapterName_, friendlyName, adapterDescription_, adapterNet_);
}

void QmiSimulator::Unplug() {
  std::lock_guard<std::recursive_mutex> lock(m_);
  if (!deviceFile_.empty()) platform::UnregisterSimulatedDevice(deviceFile_);
  deviceFile_.clear();
  while (!connections_.empty()) CloseConnection(connections_.begin()->first);
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    ::unlink(socketPath_.c_str());
  }
  if (ptySlaveKeep_ >= 0) {
    ::close(ptySlaveKeep_);
    ptySlaveKeep_ = -1;
  }
  // The master was closed with its connection above, so it is just forgotten here; a second close
  // could hit a reused descriptor number.
  ptyMaster_ = -1;
  clients_.clear();
  pending_.clear();
  Wake();
}

int QmiSimulator::AddConnection(int fd, bool isSocket) {
  // Ids count upwards and are not reused, so a queued answer for a closed connection finds no
  // target. They must stay positive: Loop uses 0 and -1 for its own slots, and Route takes 0 as no
  // connection.
  const int id = nextConnection_++;
  Connection c;
  c.fd = fd;
  c.isSocket = isSocket;
  c.parser = std::make_unique<platform::QmuxParser>([this, id](QmuxFrame&& f) { OnFrame(id, std::move(f)); },
                                                     nullptr);
  connections_.emplace(id, std::move(c));
  Wake();
  return id;
}

void QmiSimulator::CloseConnection(int id) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  ::close(it->second.fd);
  connections_.erase(it);
  // The client ids given out on this connection go with it and can be allocated again.
  for (auto c = clients_.begin(); c != clients_.end();)
    c = c->second == id ? clients_.erase(c) : std::next(c);
}

void QmiSimulator::Loop() {
  std::vector<uint8_t> buf(8192);
  while (!stop_) {
    std::vector<pollfd> fds{{wakeFd_, POLLIN, 0}};
    // Runs parallel to fds: 0 is the wake descriptor, -1 the listener, other values connection
    // ids. A listener and connections 1 and 2 give 0, -1, 1, 2.
    std::vector<int> ids{0};
    int timeout = -1;
    {
      std::lock_guard<std::recursive_mutex> lock(m_);
      if (listenFd_ >= 0) {
        fds.push_back({listenFd_, POLLIN, 0});
        ids.push_back(-1);
      }
      for (auto& [id, c] : connections_) {
        fds.push_back({c.fd, POLLIN, 0});
        ids.push_back(id);
      }
      // Answers that have come due go out now.
      const uint64_t now = NowMs();
      // The nearest due time sets the poll timeout: answers due in 50 and 20 ms give 20. With none
      // waiting, or while answers are held, it stays -1 and poll sleeps until a descriptor stirs
      // or Wake is called.
      for (auto it = pending_.begin(); it != pending_.end();) {
        if (!hold_ && it->due <= now) {
          WriteFrame(it->connection, it->frame);
          it = pending_.erase(it);
        } else {
          if (!hold_) {
            const int wait = static_cast<int>(it->due - now);
            timeout = timeout < 0 ? wait : std::min(timeout, wait);
          }
          ++it;
        }
      }
    }
    // m_ is free during the wait, so other threads can close or add connections meanwhile.
    if (::poll(fds.data(), fds.size(), timeout) < 0) continue;
    if (fds[0].revents) {
      uint64_t v;
      [[maybe_unused]] ssize_t n = ::read(wakeFd_, &v, sizeof v);
    }
    std::lock_guard<std::recursive_mutex> lock(m_);
    for (size_t i = 1; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      if (ids[i] == -1) {
        if (listenFd_ < 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) AddConnection(fd, true);
        continue;
      }
      auto it = connections_.find(ids[i]);
      // The entry may have gone since the list was built, and its descriptor number may belong to
      // something else, so both id and number must match.
      if (it == connections_.end() || it->second.fd != fds[i].fd) continue;
      // Input is read before a hang-up is acted on, so bytes sent just before closing still reach
      // the parser. A read of 0 falls through to the close.
      if (fds[i].revents & POLLIN) {
        const ssize_t n = ::read(fds[i].fd, buf.data(), buf.size());
        if (n > 0) {
          it->second.parser->Feed(buf.data(), static_cast<size_t>(n));
          continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      }
      // End of file, error or hang-up: the client went away.
      if (ids[i] != 0 && !(ptyMaster_ >= 0 && fds[i].fd == ptyMaster_)) CloseConnection(ids[i]);
    }
  }
}

void QmiSimulator::WriteFrame(int connection, const std::vector<uint8_t>& frame) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  const int fd = it->second.fd;
  size_t done = 0;
  while (done < frame.size()) {
    // Without MSG_NOSIGNAL, sending to a client that has gone would raise SIGPIPE and end the
    // process. That flag exists for sockets alone, hence write for the terminal. A short write
    // goes round again with the remainder.
    const ssize_t n = it->second.isSocket ? ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL)
                                          : ::write(fd, frame.data() + done, frame.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<size_t>(n);
  }
}

// A broadcast goes once to each connection with a client of the service: two clients sharing a
// connection cause one frame. Otherwise the owner of the client id gets it, or, if there is none,
// the connection that asked. Inject passes 0, so its message to an unknown client is dropped.
void QmiSimulator::Route(int connection, const QmiOut& out, bool isAnswer) {
  const std::vector<uint8_t> frame =
      platform::BuildQmuxFrame(platform::kQmuxFromDevice, out.service, out.clientId, out.sdu.data(), out.sdu.size());
  std::vector<int> targets;
  if (out.clientId == platform::kQmiBroadcastClient) {
    std::set<int> seen;
    for (const auto& [key, conn] : clients_)
      if (key.first == out.service && seen.insert(conn).second) targets.push_back(conn);
  } else if (auto it = clients_.find({out.service, out.clientId}); it != clients_.end()) {
    targets.push_back(it->second);
  } else if (connection > 0) {
    targets.push_back(connection);
  }
  for (int target : targets) {
    // Hold and delay apply to answers; indications pass the queue by. With a delay of 200 ms, an
    // answer made at 1000 is due at 1200. A due time of 0 means as soon as the loop may send.
    if (isAnswer && (hold_ || delayMs_ || !pending_.empty())) {
      pending_.push_back({target, frame, delayMs_ ? NowMs() + delayMs_ : 0});
      Wake();
    } else {
      WriteFrame(target, frame);
    }
  }
}

void QmiSimulator::OnFrame(int connection, QmuxFrame&& frame) {
  if (frame.service == kCtl) {
    OnCtl(connection, frame);
    return;
  }
  // Five bytes reach the end of the little-endian message id: 4D 00 reads as 0x004D. Shorter
  // requests skip the counting and the one-time rules.
  if (frame.sdu.size() >= 5) {
    const uint16_t id = static_cast<uint16_t>(frame.sdu[3] | (frame.sdu[4] << 8));
    const auto key = std::make_pair(frame.service, id);
    ++requests_[key];
    // Both rules are used up by one request, and dropping comes first: with both set, the first
    // request vanishes and the second is refused. Either way it has been counted.
    if (drop_.erase(key)) return;
    if (auto r = refuse_.find(key); r != refuse_.end()) {
      const uint16_t tid = static_cast<uint16_t>(frame.sdu[1] | (frame.sdu[2] << 8));
      Route(connection, {frame.service, frame.clientId, QmiSimModem::Response(tid, id, 1, r->second, {})}, true);
      refuse_.erase(r);
      return;
    }
  }
  // A client id this device never gave out gets no answer.
  if (!clients_.count({frame.service, frame.clientId})) return;
  // A first byte of 0x02 marks a response, which Route may hold back.
  for (const QmiOut& out : modem_.Handle(frame.service, frame.clientId, frame.sdu))
    Route(connection, out, out.sdu.size() > 0 && out.sdu[0] == 0x02);
}

// Control answers are written directly, so hold, delay, drop and refuse do not touch them.
void QmiSimulator::OnCtl(int connection, const QmuxFrame& frame) {
  platform::CtlMessage request;
  if (!platform::ParseCtlSdu(frame.sdu, request) || request.flags != 0x00) return;
  ++ctlRequests_[request.messageId];
  platform::CtlMessage response;
  response.flags = 0x01;
  response.transactionId = request.transactionId;
  response.messageId = request.messageId;
  uint16_t error = 0;
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> data;
  switch (request.messageId) {
    case platform::kCtlAllocateClientId: {
      const auto* svc = request.Find(0x01);
      if (!svc || svc->size() != 1 || (*svc)[0] == kCtl) {
        error = 1;  // malformed
        break;
      }
      // Takes the lowest free id: with 1 and 3 in use, the next is 2. 0xFF is the broadcast id, so
      // reaching it means 1 to 254 are taken.
      uint8_t cid = 1;
      while (cid < 0xFF && clients_.count({(*svc)[0], cid})) ++cid;
      if (cid == 0xFF) {
        error = 5;  // client ids exhausted
        break;
      }
      clients_[{(*svc)[0], cid}] = connection;
      data.push_back({0x01, {(*svc)[0], cid}});
      break;
    }
    case platform::kCtlReleaseClientId: {
      const auto* v = request.Find(0x01);
      // The erase both checks and releases, so releasing the same id twice gives error 7.
      if (!v || v->size() != 2 || !clients_.erase({(*v)[0], (*v)[1]})) {
        error = 7;  // invalid client id
        break;
      }
      data.push_back({0x01, *v});
      break;
    }
    case platform::kCtlGetVersionInfo: {
      // CTL 1.5, WDS 1.12, DMS 1.7, NAS 1.8.
      std::vector<uint8_t> list{4};
      for (auto [svc, major, minor] : {std::tuple<uint8_t, uint16_t, uint16_t>{0, 1, 5}, {1, 1, 12}, {2, 1, 7},
                                       {3, 1, 8}}) {
        list.push_back(svc);
        list.push_back(static_cast<uint8_t>(major & 0xFF));
        list.push_back(static_cast<uint8_t>(major >> 8));
        list.push_back(static_cast<uint8_t>(minor & 0xFF));
        list.push_back(static_cast<uint8_t>(minor >> 8));
      }
      data.push_back({0x01, list});
      break;
    }
    case platform::kCtlSetInstanceId: {
      const auto* v = request.Find(0x01);
      data.push_back({0x01, {static_cast<uint8_t>(v && !v->empty() ? (*v)[0] : 0), 0}});
      break;
    }
    case platform::kCtlSync:
      break;
    default:
      error = 71;  // not a supported command
  }
  // Result and error are little-endian 16-bit values: error 5 becomes 1, 0, 5, 0, and success is
  // four zeros. The data follows on success alone.
  std::vector<uint8_t> result{static_cast<uint8_t>(error ? 1 : 0), 0, static_cast<uint8_t>(error & 0xFF),
                              static_cast<uint8_t>(error >> 8)};
  response.tlvs.push_back({0x02, result});
  if (!error)
    for (auto& d : data) response.tlvs.push_back(d);
  const auto sdu = platform::BuildCtlSdu(response);
  WriteFrame(connection, platform::BuildQmuxFrame(platform::kQmuxFromDevice, kCtl, 0, sdu.data(), sdu.size()));
}

void QmiSimulator::Inject(const QmiOut& message) {
  std::lock_guard<std::recursive_mutex> lock(m_);
  Route(0, message, false);
}

// The model changes first so that the indication carries the new values; with reporting off, the
// change is kept but not announced.
void QmiSimulator::SetSignal(int8_t dbm, uint8_t radioInterface) {
  modem_.SetSignal(dbm, radioInterface);
  if (modem_.SignalReporting()) Inject(modem_.SignalIndication());
}

void QmiSimulator::SetPower(uint8_t status, uint8_t battery) {
  modem_.SetPower(status, battery);
  if (modem_.PowerReporting()) Inject(modem_.PowerIndication());
}

void QmiSimulator::ReportStatistics(uint32_t txOk, uint32_t rxOk) {
  if (modem_.StatisticsReporting()) Inject(modem_.StatisticsIndication(txOk, rxOk));
}

// Sent whether or not a client asked for reports, unlike the setters above.
void QmiSimulator::InjectIndication(uint8_t service, uint16_t messageId, const std::vector<uint8_t>& tlvs) {
  Inject({service, platform::kQmiBroadcastClient, QmiSimModem::Indication(messageId, tlvs)});
}

void QmiSimulator::SendRaw(const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::recursive_mutex> lock(m_);
  for (auto& [id, c] : connections_) WriteFrame(id, bytes);
}

void QmiSimulator::RefuseNext(uint8_t service, uint16_t messageId, uint16_t error) {
  std::lock_guard<std::recursive_mutex> lock(m_);
  refuse_[{service, messageId}] = error;
}

// Two calls before the request arrives still lose just one.
void QmiSimulator::DropNext(uint8_t service, uint16_t messageId) {
  std::lock_guard<std::recursive_mutex> lock(m_);
  drop_.insert({service, messageId});
}

void QmiSimulator::HoldAnswers(bool hold) {
  std::lock_guard<std::recursive_mutex> lock(m_);
  hold_ = hold;
  // During a hold the queue sets no timeout, so letting go must wake the loop.
  Wake();
}

// Sends the queue in order without regard to due times. The hold itself stays on, so later answers
// queue again.
void QmiSimulator::ReleaseAnswers() {
  std::lock_guard<std::recursive_mutex> lock(m_);
  for (auto& p : pending_) WriteFrame(p.connection, p.frame);
  pending_.clear();
}

void QmiSimulator::SetAnswerDelay(uint32_t ms) {
  std::lock_guard<std::recursive_mutex> lock(m_);
  // Answers already queued keep the due time they were given.
  delayMs_ = ms;
}

// Control requests are counted apart, by CtlRequestCount.
size_t QmiSimulator::RequestCount(uint8_t service, uint16_t messageId) {
  std::lock_guard<std::recursive_mutex> lock(m_);
  auto it = requests_.find({service, messageId});
  return it == requests_.end() ? 0 : it->second;
}

size_t QmiSimulator::ClientCount(uint8_t service) {
  std::lock_guard<std::recursive_mutex> lock(m_);
  size_t n = 0;
  for (const auto& [key, conn] : clients_)
    if (key.first == service) ++n;
  return n;
}

size_t QmiSimulator::CtlRequestCount(uint16_t messageId) {
  std::lock_guard<std::recursive_mutex> lock(m_);
  auto it = ctlRequests_.find(messageId);
  return it == ctlRequests_.end() ? 0 : it->second;
}

}  // namespace modemsim
