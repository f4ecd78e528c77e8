#pragma once
// The stand-in for the Configuration Manager's two requests on a USB storage
// interface: "eject" (the medium is ejected, which makes a modem in storage
// mode switch to its modem interfaces) and "query and remove" (the device is
// taken off the system).
//
// On Linux, eject is the SCSI eject sent with SG_IO to the interface's SCSI
// node: PREVENT ALLOW MEDIUM REMOVAL (prevent 0), then START STOP UNIT with
// LoEj 1 and Start 0. Query and remove is the kernel's removal of the SCSI
// device (writing 1 to its sysfs "delete"), which only root may ask for.
// A simulated storage interface names its target "unix:<socket>": each CDB
// is one datagram there, answered by one status byte.

#include <scsi/sg.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/devices/DeviceList.h"

namespace platform {

class IStorageEjector {
 public:
  virtual ~IStorageEjector() = default;
  // True when the interface was ejected; false when refused.
  virtual bool Eject(const UsbInterface& device) = 0;
  // True when the interface was removed; false when refused.
  virtual bool QueryAndRemove(const UsbInterface& device) = 0;
};

using Cdb6 = std::array<uint8_t, 6>;
// PREVENT ALLOW MEDIUM REMOVAL, prevent 0 (removal allowed).
constexpr Cdb6 kAllowMediumRemoval{0x1E, 0x00, 0x00, 0x00, 0x00, 0x00};
// START STOP UNIT, LoEj 1, Start 0 (eject the medium).
constexpr Cdb6 kEjectMedium{0x1B, 0x00, 0x00, 0x00, 0x02, 0x00};

constexpr uint8_t kScsiGood = 0x00;
constexpr uint8_t kScsiCheckCondition = 0x02;

enum class ScsiOutcome {
  Good,     // the command completed with good status
  Gone,     // the device went away (it switched mode as asked)
  Refused,  // an error, a busy or missing device, or CHECK CONDITION
};

// Fills `h` for a 6-byte command without data: direction none, command
// length 6, the sense buffer and the time-out in milliseconds.
void PrepareSgIo(sg_io_hdr_t& h, const Cdb6& cdb, uint8_t* sense, uint8_t senseLength, unsigned timeoutMs);
// The outcome of an SG_IO call: `rc` and `err` (errno) of the ioctl, then
// the statuses the kernel filled in.
ScsiOutcome ClassifySgIo(int rc, int err, const sg_io_hdr_t& h);

class ScsiEjector : public IStorageEjector {
 public:
  // The ioctl that carries SG_IO (tests put a recorder here). `timeoutMs`:
  // the time-out of each command.
  using SgIoCall = std::function<int(int fd, sg_io_hdr_t* h)>;
  explicit ScsiEjector(SgIoCall sgIo = {}, unsigned timeoutMs = 10000);

  bool Eject(const UsbInterface& device) override;
  bool QueryAndRemove(const UsbInterface& device) override;

  // One command to one node: a device node through SG_IO, or a simulated
  // "unix:<socket>" target.
  ScsiOutcome Send(const std::string& node, const Cdb6& cdb);

 private:
  ScsiOutcome SendSgIo(const std::string& node, const Cdb6& cdb);
  ScsiOutcome SendSimulated(const std::string& socketPath, const Cdb6& cdb);
  SgIoCall sgIo_;
  unsigned timeoutMs_;
};

}  // namespace platform
