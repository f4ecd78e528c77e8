#pragma once
// The serial ports of this machine: every tty device udev knows with a
// hardware parent (USB, PCI and platform serial ports), then the extra port
// path of the settings, when set. Pseudo-terminals are not listed.

#include <string>
#include <vector>

namespace terminal {

struct SerialPortInfo {
  std::string name;  // shown in the port menu ("ttyUSB0")
  std::string path;  // opened ("/dev/ttyUSB0")
};

constexpr size_t kMaxPorts = 40;

// At most kMaxPorts ports, in udev's order; the extra path last, named by its
// last path component, unless it is listed already.
std::vector<SerialPortInfo> EnumerateSerialPorts(const std::string& extraPath);

}  // namespace terminal
