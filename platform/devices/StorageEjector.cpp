#include "platform/devices/StorageEjector.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr uint8_t kSenseLength = 32;
// The host status the kernel gives when the device is no longer connected.
constexpr uint16_t kHostNoConnect = 0x01;

bool DeviceGone(int err) { return err == ENODEV || err == ENXIO; }

// The unit to eject: the first one with a block device (the CD-ROM drive),
// else the first one.
const ScsiDevice* EjectTarget(const UsbInterface& device) {
  for (const auto& d : device.scsiDevices)
    if (!d.blockNode.empty()) return &d;
  return device.scsiDevices.empty() ? nullptr : &device.scsiDevices.front();
}

}  // namespace

void PrepareSgIo(sg_io_hdr_t& h, const Cdb6& cdb, uint8_t* sense, uint8_t senseLength, unsigned timeoutMs) {
  std::memset(&h, 0, sizeof h);
  h.interface_id = 'S';
  h.dxfer_direction = SG_DXFER_NONE;
  h.cmd_len = static_cast<unsigned char>(cdb.size());
  h.cmdp = const_cast<unsigned char*>(cdb.data());
  h.mx_sb_len = senseLength;
  h.sbp = sense;
  h.timeout = timeoutMs;
}

ScsiOutcome ClassifySgIo(int rc, int err, const sg_io_hdr_t& h) {
  if (rc < 0) return DeviceGone(err) ? ScsiOutcome::Gone : ScsiOutcome::Refused;
  if (h.host_status == kHostNoConnect) return ScsiOutcome::Gone;
  if (h.status == kScsiGood && h.host_status == 0 && (h.driver_status & 0x0F) == 0) return ScsiOutcome::Good;
  return ScsiOutcome::Refused;
}

ScsiEjector::ScsiEjector(SgIoCall sgIo, unsigned timeoutMs) : sgIo_(std::move(sgIo)), timeoutMs_(timeoutMs) {
  if (!sgIo_) sgIo_ = [](int fd, sg_io_hdr_t* h) { return ::ioctl(fd, SG_IO, h); };
}

bool ScsiEjector::Eject(const UsbInterface& device) {
  const ScsiDevice* unit = EjectTarget(device);
  if (!unit) return false;
  for (const Cdb6& cdb : {kAllowMediumRemoval, kEjectMedium}) {
    switch (Send(unit->node, cdb)) {
      case ScsiOutcome::Good:
        break;
      case ScsiOutcome::Gone:
        return true;
      case ScsiOutcome::Refused:
        return false;
    }
  }
  return true;
}

bool ScsiEjector::QueryAndRemove(const UsbInterface& device) {
  // Every unit of the interface goes; a simulated one has no kernel device
  // to remove, so the request is refused as it is for a user without rights.
  bool removed = false;
  for (const auto& d : device.scsiDevices) {
    if (d.sysPath.empty()) continue;
    const int fd = ::open((d.sysPath + "/delete").c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::write(fd, "1", 1) == 1) removed = true;
    ::close(fd);
  }
  return removed;
}

ScsiOutcome ScsiEjector::Send(const std::string& node, const Cdb6& cdb) {
  if (node.rfind("unix:", 0) == 0) return SendSimulated(node.substr(5), cdb);
  return SendSgIo(node, cdb);
}

ScsiOutcome ScsiEjector::SendSgIo(const std::string& node, const Cdb6& cdb) {
  // Read-write, so that the generic driver lets START STOP UNIT through;
  // non-blocking, so that an empty drive still opens.
  int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return DeviceGone(errno) ? ScsiOutcome::Gone : ScsiOutcome::Refused;
  uint8_t sense[kSenseLength] = {};
  sg_io_hdr_t h;
  PrepareSgIo(h, cdb, sense, kSenseLength, timeoutMs_);
  const int rc = sgIo_(fd, &h);
  const int err = errno;
  ::close(fd);
  return ClassifySgIo(rc, err, h);
}

ScsiOutcome ScsiEjector::SendSimulated(const std::string& socketPath, const Cdb6& cdb) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof addr.sun_path) return ScsiOutcome::Refused;
  std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return ScsiOutcome::Refused;
  timeval tv{static_cast<time_t>(timeoutMs_ / 1000), static_cast<suseconds_t>((timeoutMs_ % 1000) * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  ScsiOutcome outcome = ScsiOutcome::Refused;
  uint8_t status = 0xFF;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, cdb.data(), cdb.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(cdb.size())) {
    const ssize_t n = ::recv(fd, &status, 1, 0);
    if (n == 1 && status == kScsiGood) outcome = ScsiOutcome::Good;
    // The target closing without a status went away as it switched.
    else if (n == 0) outcome = ScsiOutcome::Gone;
  }
  ::close(fd);
  return outcome;
}

}  // namespace platform
