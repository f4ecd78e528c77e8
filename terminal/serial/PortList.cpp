/*
 * Builds the port list in two passes, first udev's tty devices that pass a hardware check, then
 * the configured extra path if there is room and it is not listed yet.
 */
#include "terminal/serial/PortList.h"

#include <libudev.h>

#include <string>

namespace terminal {

std::vector<SerialPortInfo> EnumerateSerialPorts(const std::string& extraPath) {
  std::vector<SerialPortInfo> ports;
  if (udev* u = udev_new()) {
    if (udev_enumerate* e = udev_enumerate_new(u)) {
      udev_enumerate_add_match_subsystem(e, "tty");
      udev_enumerate_scan_devices(e);
      udev_list_entry* entry;
      udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
        // Checked before a device object is created, so leaving the loop here has nothing to
        // release.
        if (ports.size() >= kMaxPorts) break;
        udev_device* d = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
        if (!d) continue;
        const char* node = udev_device_get_devnode(d);
        const char* name = udev_device_get_sysname(d);
        // Virtual consoles and pseudo-terminals have no hardware parent; the
        // legacy 8250 placeholders (ttyS*) hang off the "serial8250" device
        // whether a UART is there or not.
        udev_device* parent = udev_device_get_parent(d);
        // The parent belongs to its child device and is released with it, so it gets no unref of
        // its own.
        const char* parentName = parent ? udev_device_get_sysname(parent) : nullptr;
        if (node && name && parent && !(parentName && std::string(parentName) == "serial8250")) {
          ports.push_back({name, node});
        }
        // The name and node strings die with the device; the list already holds its own copies.
        udev_device_unref(d);
      }
      udev_enumerate_unref(e);
    }
    udev_unref(u);
  }
  if (!extraPath.empty() && ports.size() < kMaxPorts) {
    bool listed = false;
    for (const auto& p : ports) listed = listed || p.path == extraPath;
    if (!listed) {
      const size_t slash = extraPath.find_last_of('/');
      ports.push_back({slash == std::string::npos ? extraPath : extraPath.substr(slash + 1), extraPath});
    }
  }
  return ports;
}

}  // namespace terminal
