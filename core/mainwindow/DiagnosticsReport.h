#pragma once
// The diagnostics window's report without windows: the six checks of the
// installation over what this machine offers in place of the device setup
// classes (the present USB interfaces by hardware id, any case), the
// kernel's USB serial driver under the sysfs root, and the dial-up profiles,
// written as "DeviceTest.txt" is: UTF-16LE with its byte-order mark, CR LF
// line ends and the fixed texts.

#include <cstdint>
#include <string>
#include <vector>

#include "connection/ConnProfileRecord.h"
#include "platform/devices/DeviceList.h"
#include "platform/text/WideText.h"

namespace diagnostics {

constexpr const char16_t* kOk = u"..................OK";
constexpr const char16_t* kFail = u"..................Fail";
constexpr const char* kReportFile = "DeviceTest.txt";

struct Machine {
  // The hardware ids of the present USB interfaces.
  std::vector<std::string> hardwareIds;
  // The platform probe's text: "64bit" only for a 32-bit build on a 64-bit
  // kernel (the modem, port and driver checks then count as found).
  std::string platform = "32bit";
  // The kernel's USB serial driver as the report names it, and whether it
  // is there.
  std::string driverPath;
  bool driverPresent = false;
  std::vector<ConnProfileRecord> profiles;
};

// The five status texts (empty: the check did not run).
struct Status {
  platform::WString registry, modem, port, driver, profiles;
};

// The report's bytes; `status` gets each check's outcome.
std::vector<uint8_t> BuildReport(const Machine& machine, Status& status);

// This machine as the checks see it: the present USB interfaces of
// `devices` (sysfs and simulated), the driver under its sysfs root; no
// profiles.
Machine ReadMachine(const platform::DeviceEnumerator& devices, const std::string& sysfsRoot);

// The platform probe on this machine: "64bit" for a 32-bit build on a
// 64-bit kernel, else "32bit".
std::string ProbePlatform();
// The kernel's USB serial driver for the modem under `sysfsRoot`.
std::string UsbSerialDriverPath(const std::string& sysfsRoot);

}  // namespace diagnostics
