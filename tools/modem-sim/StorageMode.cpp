/*
 * Plays a modem that still shows itself as a disk: a Unix socket takes SCSI commands, and an eject
 * ends the phase. RunStorageMode starts a StorageMode and polls for the eject or a stop signal,
 * while the thread made by Start runs Serve, which passes each command through Answer. The mutex
 * guards the command log, the hook, the refusal count and the eject flag. The descriptors and the
 * registration list have no lock, so Stop joins the thread before it touches them.
 */
#include "tools/modem-sim/StorageMode.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/devices/DeviceList.h"
#include "platform/files/FileIo.h"

namespace modemsim {

namespace {
constexpr uint8_t kGood = 0x00;
constexpr uint8_t kCheckCondition = 0x02;
constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kPreventAllow = 0x1E;
constexpr uint8_t kStartStopUnit = 0x1B;
}  // namespace

std::string CdbText(const std::vector<uint8_t>& cdb) {
  std::string out;
  char hex[4];
  for (size_t i = 0; i < cdb.size(); ++i) {
    std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", cdb[i]);
    out += hex;
  }
  return out;
}

StorageMode::StorageMode(std::string folder, std::string name, std::string diskName)
    : folder_(std::move(folder)), name_(std::move(name)), diskName_(std::move(diskName)) {
  socketPath_ = platform::JoinPath(folder_, name_ + "-scsi.sock");
}

StorageMode::~StorageMode() { Stop(); }

bool StorageMode::Start() {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must fit with its terminating zero, which the copy below includes.
  if (socketPath_.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
  ::unlink(socketPath_.c_str());
  // SOCK_SEQPACKET keeps message boundaries, so one recv in Serve yields one command.
  listenFd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 4) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    Stop();
    return false;
  }
  const std::string storage = platform::RegisterSimulatedDevice(
      folder_, name_ + "-storage",
      {{"kind", "usb-interface"},
       {"hardware_id", "USB\\VID_1614&PID_0800&MI_03"},
       {"description", "Mass Storage"},
       {"scsi", Target()}});
  const std::string cdrom =
      platform::RegisterSimulatedDevice(folder_, name_ + "-cdrom", {{"kind", "cdrom"}, {"friendly_name", diskName_}});
  // Noted before the check for failure, so that Stop removes the one device that did register.
  if (!storage.empty()) registered_.push_back(storage);
  if (!cdrom.empty()) registered_.push_back(cdrom);
  if (storage.empty() || cdrom.empty()) {
    Stop();
    return false;
  }
  // Started last, because Serve uses listenFd_, wake_ and registered_ without a lock.
  thread_ = std::thread([this] { Serve(); });
  return true;
}

// The byte in the pipe ends either poll in Serve, and the join must come before the cleanup.
// Closed descriptors become -1 and the list is emptied, so a second call, or one after an eject,
// finds nothing left to undo.
void StorageMode::Stop() {
  if (wake_[1] >= 0) [[maybe_unused]] ssize_t w = ::write(wake_[1], "x", 1);
  if (thread_.joinable()) thread_.join();
  for (const auto& p : registered_) platform::UnregisterSimulatedDevice(p);
  registered_.clear();
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    ::unlink(socketPath_.c_str());
    listenFd_ = -1;
  }
  for (int& fd : wake_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void StorageMode::RefuseNext(int n) {
  std::lock_guard<std::mutex> lock(m_);
  refuse_ = n;
}

void StorageMode::OnCommand(std::function<void(const std::vector<uint8_t>&)> hook) {
  std::lock_guard<std::mutex> lock(m_);
  hook_ = std::move(hook);
}

std::vector<std::vector<uint8_t>> StorageMode::Commands() {
  std::lock_guard<std::mutex> lock(m_);
  return commands_;
}

bool StorageMode::Ejected() {
  std::lock_guard<std::mutex> lock(m_);
  return ejected_;
}

bool StorageMode::WaitForEject(int ms) {
  std::unique_lock<std::mutex> lock(m_);
  return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return ejected_; });
}

// Refused and unknown commands are logged too. A pending refusal is used up by whichever command
// comes next. The hook is copied and called after the lock is released, so it may itself call
// Commands or RefuseNext.
uint8_t StorageMode::Answer(const std::vector<uint8_t>& cdb) {
  std::function<void(const std::vector<uint8_t>&)> hook;
  uint8_t status = kCheckCondition;
  {
    std::lock_guard<std::mutex> lock(m_);
    commands_.push_back(cdb);
    hook = hook_;
    if (refuse_ > 0) {
      --refuse_;
    } else if (!cdb.empty() && (cdb[0] == kTestUnitReady || cdb[0] == kPreventAllow || cdb[0] == kStartStopUnit)) {
      status = kGood;
    }
  }
  if (hook) hook(cdb);
  return status;
}

void StorageMode::Serve() {
  for (;;) {
    pollfd p[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents) return;
    const int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    bool eject = false;
    for (;;) {
      pollfd q[2] = {{c, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      // A client that sends nothing for two seconds is dropped, since one connection is served at
      // a time and a silent one would hold up the rest.
      if (::poll(q, 2, 2000) <= 0 || q[1].revents) break;
      uint8_t buf[16];
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      std::vector<uint8_t> cdb(buf, buf + n);
      const uint8_t status = Answer(cdb);
      // MSG_NOSIGNAL makes a vanished client a failed send instead of a SIGPIPE that could end the
      // process.
      [[maybe_unused]] ssize_t w = ::send(c, &status, 1, MSG_NOSIGNAL);
      // START STOP UNIT with LoEj and without Start ejects the disk: the
      // modem leaves its storage mode.
      if (status == kGood && cdb.size() >= 5 && cdb[0] == kStartStopUnit && (cdb[4] & 0x03) == 0x02) {
        eject = true;
        break;
      }
    }
    ::close(c);
    if (eject) {
      // The devices are gone before ejected_ is set, so whoever sees the eject no longer finds the
      // disk registered.
      for (const auto& path : registered_) platform::UnregisterSimulatedDevice(path);
      registered_.clear();
      ::close(listenFd_);
      ::unlink(socketPath_.c_str());
      listenFd_ = -1;
      {
        std::lock_guard<std::mutex> lock(m_);
        ejected_ = true;
      }
      cv_.notify_all();
      return;
    }
  }
}

}  // namespace modemsim

namespace modemsim {

StorageModeEnd RunStorageMode(const std::string& folder, const std::string& name, const std::string& diskName,
                              int refuse, const sigset_t& stopSignals) {
  if (folder.empty()) {
    std::fprintf(stderr, "modem-sim: no simulated-device folder (set %s or --sim-folder)\n", platform::kSimDevicesEnv);
    return StorageModeEnd::Failed;
  }
  StorageMode disk(folder, name, diskName);
  // The refusals and the hook are set before Start, so they already apply to the first command.
  disk.RefuseNext(refuse);
  disk.OnCommand([](const std::vector<uint8_t>& cdb) {
    std::printf("cdb=%s\n", CdbText(cdb).c_str());
    std::fflush(stdout);
  });
  if (!disk.Start()) {
    std::fprintf(stderr, "modem-sim: cannot register the storage mode in %s\n", folder.c_str());
    return StorageModeEnd::Failed;
  }
  std::printf("scsi=%s\n", disk.Target().c_str());
  std::fflush(stdout);
  // Waits in slices of 100 ms: a timeout returns -1 and the loop looks at Ejected again, so an
  // eject is noticed without a signal.
  timespec slice{0, 100 * 1000 * 1000};
  while (!disk.Ejected()) {
    const int sig = sigtimedwait(&stopSignals, nullptr, &slice);
    if (sig > 0) {
      disk.Stop();
      return StorageModeEnd::Stopped;
    }
  }
  disk.Stop();
  return StorageModeEnd::Ejected;
}

}  // namespace modemsim
