#pragma once
// Hot-plug notices: udev's monitor (tty, net, usbmisc, block and usb events)
// and changes of the simulated-device folder, reported through one callback
// on the monitor's own thread. The stand-in for the Windows device-change
// broadcasts and registry change notifications.

#include <functional>
#include <string>
#include <thread>

namespace platform {

struct DeviceChange {
  enum class Action { Added, Removed, Changed };
  Action action = Action::Changed;
  std::string subsystem;  // "tty", "net", "usbmisc", "block", "usb", or "simulated"
  std::string devNode;    // "/dev/ttyUSB2" when known; the device file for simulated ones
  std::string sysPath;
};

class DeviceMonitor {
 public:
  using Callback = std::function<void(const DeviceChange&)>;
  DeviceMonitor() = default;
  ~DeviceMonitor();
  DeviceMonitor(const DeviceMonitor&) = delete;
  DeviceMonitor& operator=(const DeviceMonitor&) = delete;

  // Starts watching; `simFolder` may be empty. False when neither udev nor
  // the folder could be watched.
  bool Start(Callback cb, const std::string& simFolder);
  void Stop();

 private:
  void Run();
  Callback cb_;
  std::string simFolder_;
  int stopFd_ = -1;
  int inotifyFd_ = -1;
  void* udev_ = nullptr;
  void* monitor_ = nullptr;
  std::thread thread_;
};

}  // namespace platform
