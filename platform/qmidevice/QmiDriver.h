#pragma once
// The stand-in for the modem's QMI driver as the device-access module sees
// it: control files (an open QMI device), the request that names a service
// file, service files (one client id each), writes, reads that a stop event
// can cancel, and the device event request whose bit 0 means "removed".
// Devices are shared: every handle on one path uses one open device, which
// closes when its last handle does. Failures leave an errno value in
// LastError() for the caller's diagnostic line.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/qmidevice/QmiHandle.h"
#include "platform/win32/Event.h"

namespace platform {

class QmuxDevice;
class QmuxClient;

constexpr uint32_t kQmiEventRemoved = 0x00000001;

class QmiDriver {
 public:
  enum class Result { kOk, kCancelled, kError };
  using Diagnostic = std::function<void(const std::string&)>;

  static QmiDriver& Instance();

  // Opens the device at `controlName` (a device node or "unix:<socket>").
  QmiHandle OpenControl(const std::string& controlName);
  // The name of the service file of `service` on the control file's device.
  bool GetServiceFileName(QmiHandle control, uint8_t service, std::string& name);
  // Opens a service file by that name: allocates a client id of the service.
  QmiHandle OpenService(const std::string& serviceFileName);
  bool Write(QmiHandle service, const uint8_t* bytes, uint32_t count, uint32_t& written);
  // One whole message, or cancelled by `stop`, or an error (device removed,
  // handle closed).
  Result Read(QmiHandle service, std::vector<uint8_t>& message, Event* stop);
  // Waits for the device's next event (bit 0: removed) or `stop`.
  Result WaitDeviceEvent(QmiHandle service, Event* stop, uint32_t& mask);
  bool Close(QmiHandle handle);

  // A device node that udev reported removed.
  void DeviceNodeRemoved(const std::string& path);
  // Tests: make an already-open device (a socketpair end) reachable under `name`.
  void AddDevice(const std::string& name, std::shared_ptr<QmuxDevice> device);
  void SetDiagnostic(Diagnostic diagnostic);
  size_t OpenHandleCount();

  static int LastError();

 private:
  QmiDriver() = default;
  struct Entry {
    std::shared_ptr<QmuxDevice> device;
    std::shared_ptr<QmuxClient> client;  // null for a control file
  };
  std::shared_ptr<QmuxDevice> FindOrOpen(const std::string& path, int& error);
  bool Lookup(QmiHandle handle, Entry& entry);
  void Diag(const std::string& line);

  std::mutex m_;
  std::mutex openMutex_;  // one open at a time per process, so a path opens once
  QmiHandle next_ = 1;
  std::map<QmiHandle, Entry> handles_;
  std::map<std::string, std::weak_ptr<QmuxDevice>> devices_;
  std::map<std::string, std::shared_ptr<QmuxDevice>> added_;
  Diagnostic diagnostic_;
};

}  // namespace platform
