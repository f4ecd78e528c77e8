/*
 * Compares the USB interfaces or CD-ROM drives of a fresh enumeration with names and ids from the
 * settings, and stops at the first hit. The port path goes into the caller's buffer, while the
 * modem's friendly name goes into the global g_szModemFriendlyName, which is written without a
 * lock here. The overloads without a device argument use a default-made enumerator.
 */
#include "core/atchannel/ModemDetection.h"

#include <string>

#include "core/settings/Settings.h"
#include "platform/text/WideText.h"

using platform::WString;

char16_t g_szModemFriendlyName[128] = {};

namespace {

// Only blanks at the end go; leading blanks and tabs still count in the comparison.
WString TrimTrailingBlanks(WString s) {
  while (!s.empty() && s.back() == u' ') s.pop_back();
  return s;
}

// Description equals `name` exactly, and the lowered first hardware id holds
// `pid` (as the setting spells it) or "1001".
bool Matches(const platform::UsbInterface& u, const char16_t* name, size_t nameCap) {
  const WString description = TrimTrailingBlanks(platform::Utf8ToWide(u.description));
  if (description != platform::FromBuffer(name, nameCap)) return false;
  std::string id = u.hardwareId;
  const size_t sep = id.find_first_of(",;\n");  // only the first id of a list
  if (sep != std::string::npos) id.resize(sep);
  // Only the id is lowered, not the setting, so letters in Main_szPID must be in lower case to
  // match.
  const WString lowered = platform::ToLowerAscii(platform::Utf8ToWide(id));
  const WString pid = platform::FromBuffer(Main_szPID, std::size(Main_szPID));
  return lowered.find(pid) != WString::npos || lowered.find(u"1001") != WString::npos;
}

// The machine's devices and the simulated-device folder in force now.
platform::DeviceEnumerator DefaultDevices() { return platform::DeviceEnumerator(); }

}  // namespace

bool FindModemPort(char16_t* portName, size_t capacity, const platform::DeviceEnumerator& devices) {
  if (capacity > 0) portName[0] = 0;
  for (const auto& u : devices.Enumerate().interfaces) {
    if (u.ttyPath.empty() && u.description.empty()) continue;
    if (!Matches(u, Internet_szPCUIName, std::size(Internet_szPCUIName))) continue;
    // The first matching port decides; without a usable path it is not found.
    const WString path = platform::Utf8ToWide(u.ttyPath);
    // The extra unit is for the terminating zero: "/dev/ttyUSB2" has 12 units and needs a capacity
    // of 13. A capacity of 0 can never succeed.
    if (path.empty() || path.size() + 1 > capacity) return false;
    platform::CopyToBuffer(portName, capacity, path);
    return true;
  }
  return false;
}

bool FindModemPort(char16_t* portName, size_t capacity) { return FindModemPort(portName, capacity, DefaultDevices()); }

bool IsStorageModePresent(const platform::DeviceEnumerator& devices) {
  const WString wanted = platform::FromBuffer(Main_szUsbDiskFriendlyName, std::size(Main_szUsbDiskFriendlyName));
  for (const auto& d : devices.Enumerate().cdroms) {
    // Letter case is ignored here, unlike in Matches, which compares the description exactly.
    if (platform::EqualsNoCase(TrimTrailingBlanks(platform::Utf8ToWide(d.friendlyName)), wanted)) return true;
  }
  return false;
}

bool IsStorageModePresent() { return IsStorageModePresent(DefaultDevices()); }

bool FindModemDevice(const platform::DeviceEnumerator& devices) {
  // Cleared before the search, so a modem that has gone does not leave its old name behind.
  g_szModemFriendlyName[0] = 0;
  for (const auto& u : devices.Enumerate().interfaces) {
    if (!Matches(u, Internet_szDeviceName, std::size(Internet_szDeviceName))) continue;
    platform::CopyToBuffer(g_szModemFriendlyName, std::size(g_szModemFriendlyName),
                           platform::Utf8ToWide(u.friendlyName));
    return true;
  }
  return false;
}

bool FindModemDevice() { return FindModemDevice(DefaultDevices()); }
