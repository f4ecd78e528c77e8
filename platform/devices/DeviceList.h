#pragma once
// The stand-in for SetupAPI's device lists: the USB interfaces and CD-ROM
// drives present on this machine, read from sysfs (a root passed in, so tests
// use a small fake tree), plus the simulated devices registered in the folder
// named by the environment variable DASHBOARD_SIM_DEVICES.
//
// A USB interface carries a hardware id built as Windows builds it,
// "USB\VID_xxxx&PID_xxxx&MI_nn" (upper-case hex), its description (the
// interface string), and its children: the tty of a serial interface, the
// network interface and the QMI control device (cdc-wdm) of a network one.
//
// A simulated device is one file "<name>.dev" in the folder, lines of
// "key=value": kind (usb-interface or cdrom), hardware_id, description,
// friendly_name, tty, net, qmi (a device path, or "unix:<socket path>"),
// scsi (the SCSI target of a storage interface, "unix:<socket path>"),
// devnode. Lines starting with '#' are comments.

#include <string>
#include <vector>

namespace platform {

// A SCSI device under a USB storage interface (one logical unit).
struct ScsiDevice {
  std::string node;       // "/dev/sg1" (or the block node when there is no sg), "unix:<socket>"
  std::string blockNode;  // "/dev/sr0"; empty when the unit has no block device
  std::string sysPath;    // its sysfs folder (holds "delete"); empty when simulated
};

struct UsbInterface {
  std::string hardwareId;    // "USB\VID_1614&PID_0800&MI_02"
  std::string description;   // the interface's description
  std::string friendlyName;  // empty when the device has none
  std::string ttyPath;       // "/dev/ttyUSB2"; empty when not a serial port
  std::string netInterface;  // "wwan0"; empty when not a network adapter
  std::string qmiPath;       // "/dev/cdc-wdm0" or "unix:/path"; empty when none
  std::string sysPath;       // sysfs folder, or the simulated device's file
  std::vector<ScsiDevice> scsiDevices;  // a storage interface's units, in sysfs order
  bool simulated = false;
};

struct CdromDrive {
  std::string friendlyName;  // the drive's model name
  std::string devNode;       // "/dev/sr0"
  std::string sysPath;
  bool simulated = false;
};

struct DeviceSnapshot {
  std::vector<UsbInterface> interfaces;
  std::vector<CdromDrive> cdroms;
};

constexpr const char* kSimDevicesEnv = "DASHBOARD_SIM_DEVICES";

class DeviceEnumerator {
 public:
  // `sysfsRoot`: "/sys" on a real machine. `devRoot`: where device nodes live.
  // `simFolder`: the simulated-device folder; by default the environment's.
  DeviceEnumerator(std::string sysfsRoot = "/sys", std::string devRoot = "/dev",
                   std::string simFolder = DefaultSimFolder());
  // Present devices: real ones in sysfs order (sorted by name), then
  // simulated ones sorted by file name.
  DeviceSnapshot Enumerate() const;
  static std::string DefaultSimFolder();

 private:
  void ReadSysfs(DeviceSnapshot& snap) const;
  void ReadSimFolder(DeviceSnapshot& snap) const;
  std::string sysfsRoot_, devRoot_, simFolder_;
};

// Builds "USB\VID_xxxx&PID_xxxx&MI_nn" from the ids as sysfs gives them
// ("1614", "0800", "02"); the hex digits are upper-cased.
std::string BuildUsbHardwareId(const std::string& vid, const std::string& pid,
                               const std::string& interfaceNumber);

// Writes and removes a simulated device file (the simulator registers itself
// this way). Returns the file's path, or empty on failure.
std::string RegisterSimulatedDevice(const std::string& folder, const std::string& name,
                                    const std::vector<std::pair<std::string, std::string>>& fields);
void UnregisterSimulatedDevice(const std::string& path);

}  // namespace platform
