/*
 * Tracks the attached modem adapters and holds at most one device connection, each watched by its
 * own thread. The monitor thread lists the adapters again after every device change and reports
 * when the names differ. Connect opens a service file as the watch handle and starts the detach
 * thread, which waits on it until the device goes, an error occurs or Disconnect asks for the end.
 * That thread then reports the outcome and clears the connection, so ending goes the same way in
 * all three cases. Adapter names, device name, watch handle and connected flag are shared under
 * mutex_.
 */
#include "qmi/framework/QmiDeviceManager.h"

#include <cstdio>

#include "platform/devices/DeviceMonitor.h"
#include "platform/qmidevice/QmiDriver.h"
#include "qmi/framework/DeviceAccess.h"
#include "qmi/framework/MessageManager.h"
#include "qmi/framework/StatusNotice.h"
#include "qmi/framework/TextNotice.h"

using platform::CsLock;

namespace {

bool SameIdNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, independent of the locale.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

QmiDeviceManager& QmiDeviceManager::Instance() {
  static QmiDeviceManager manager;
  return manager;
}

// The driver and the events' shared lock are made first so that they
// outlive the threads of this manager, also at exit.
QmiDeviceManager::QmiDeviceManager() {
  platform::QmiDriver::Instance();
  detachStop_->Reset();
}

QmiDeviceManager::~QmiDeviceManager() {
  if (monitoring_) StopMonitor();
  // Joined even when monitoring_ is already false, because the monitor thread clears that flag
  // itself when it cannot watch.
  monitorThread_.Join();
  detachStop_->Set();
  detachThread_.Join();
}

bool QmiDeviceManager::StartMonitor() {
  if (monitorThread_.Started()) return monitoring_;
  monitorStop_->Reset();
  // Set before the thread starts: set afterwards, it could overwrite the false that a failing
  // MonitorThread stores.
  monitoring_ = true;
  if (!monitorThread_.Start([this] { MonitorThread(); }, "qmi-monitor")) {
    monitoring_ = false;
    MessageManager::Instance().Report("Error: Unable to start device monitor thread.\n\n", TextNotice::kForUser);
    return false;
  }
  return true;
}

void QmiDeviceManager::StopMonitor() {
  if (!monitorThread_.Started()) return;
  monitorStop_->Set();
  monitorThread_.Join();
  monitoring_ = false;
}

void QmiDeviceManager::MonitorThread() {
  platform::DeviceMonitor monitor;
  // The callback captures its own reference to the event instead of this object.
  auto change = changeEvent_;
  // Any device change is only the cue to look at the adapters again; a QMI
  // control node that went away also ends its open device at once.
  const bool watching = monitor.Start(
      [change](const platform::DeviceChange& c) {
        if (c.action == platform::DeviceChange::Action::Removed && !c.devNode.empty())
          platform::QmiDriver::Instance().DeviceNodeRemoved(c.devNode);
        change->Set();
      },
      AdapterSimFolder());
  if (!watching) {
    MessageManager::Instance().Report(
        "Error: MonitorThread:\nUnable to establish registry key notification.\n\n", TextNotice::kForUser);
    monitoring_ = false;
    return;
  }
  for (;;) {
    // Runs once before the first wait, so adapters already present are reported without any change
    // happening.
    EnumerateAdapters();
    if (platform::WaitForAny({monitorStop_.get(), change.get()}) == platform::kWaitObject0) break;
  }
  monitor.Stop();
}

void QmiDeviceManager::EnumerateAdapters() {
  std::vector<std::string> names;
  for (const auto& iface : EnumerateAdapterDevices().interfaces) {
    if (!SameIdNoCase(iface.hardwareId, kHardwareId)) continue;
    // A network adapter: the interface has its network device (a simulated
    // adapter stands for one by itself).
    if (!iface.simulated && iface.netInterface.empty()) continue;
    names.push_back(iface.friendlyName.empty() ? iface.description : iface.friendlyName);
  }
  {
    CsLock lock(mutex_);
    // The order counts too: the same names in another order are a change. An empty first result
    // equals the initial empty list and reports nothing.
    if (names == adapterNames_) return;
    adapterNames_ = names;
  }
  // Reported after the lock is released, with the local copy of the names.
  MessageManager::Instance().ReportStatus("Attached Network Adapters.\n\n", StatusNotice::kAdaptersChanged, names);
}

bool QmiDeviceManager::IsAdapterPresent(const std::string& name) {
  if (name.empty()) return false;
  // Looks at the devices afresh with the same filter as EnumerateAdapters, not at the stored
  // names, which may lag behind.
  for (const auto& iface : EnumerateAdapterDevices().interfaces) {
    if (!SameIdNoCase(iface.hardwareId, kHardwareId)) continue;
    if (!iface.simulated && iface.netInterface.empty()) continue;
    if ((iface.friendlyName.empty() ? iface.description : iface.friendlyName) == name) return true;
  }
  return false;
}

std::vector<std::string> QmiDeviceManager::GetAdapterNames() {
  CsLock lock(mutex_);
  return adapterNames_;
}

bool QmiDeviceManager::IsConnected() {
  CsLock lock(mutex_);
  return connected_;
}

std::string QmiDeviceManager::GetDeviceName() {
  CsLock lock(mutex_);
  return deviceName_;
}

// False means only that this very adapter is connected already. Failures return true as well,
// since their outcome has gone out as a status notice.
bool QmiDeviceManager::Connect(const std::string& name) {
  MessageManager& manager = MessageManager::Instance();
  std::string current;
  std::vector<std::string> adapters;
  {
    CsLock lock(mutex_);
    if (!deviceName_.empty() && connected_) {
      if (name == deviceName_) return false;
      // Copied under the lock so that the refusal can be reported after it is released.
      current = deviceName_;
      adapters = adapterNames_;
    }
  }
  if (!current.empty()) {
    manager.ReportStatus("Unable to establish a connection with '" + name +
                             "'.\nA connection is currently established with, '" + current + "'.\n\n",
                         StatusNotice::kFailed, adapters);
    return true;
  }
  // A detach thread of an earlier connection has reported by now; let it finish.
  detachThread_.Join();
  // This file stays open as the watch for the life of the connection; CloseDevice closes it at the
  // end.
  const QmiHandle watch = OpenServiceFile(name, 1);
  if (watch == kInvalidQmiHandle) {
    manager.ReportStatus("Unable to establish a connection to the device, '" + name +
                             "'.\nMake sure the device name is correct and the device is attched properly.\n\n",
                         StatusNotice::kFailed, GetAdapterNames());
    return true;
  }
  bool started;
  {
    // The lock is held from storing the handle until the connected status is out. The new thread
    // needs the same lock to read watchFile_, so its closing status cannot overtake the connected
    // one.
    CsLock lock(mutex_);
    watchFile_ = watch;
    detachStop_->Reset();
    started = detachThread_.Start([this, name] { DetachThread(name); }, "qmi-detach");
    if (started) {
      deviceName_ = name;
      connected_ = true;
      // A connected status closes no channels, so channelLock_ is not taken under mutex_ here;
      // Send takes the two in the opposite order.
      manager.ReportStatus("Connection established with " + name + ".\n\n", StatusNotice::kConnected,
                           adapterNames_);
    } else {
      watchFile_ = kInvalidQmiHandle;
    }
  }
  if (!started) {
    // With no detach thread running, nobody else would close the handle.
    CloseDeviceHandle(watch);
    manager.ReportStatus("Unable to start the device detach notification thread.\n\n", StatusNotice::kFailed,
                         GetAdapterNames());
  }
  return true;
}

// The join makes the final status precede the return. It also means this must not be called on the
// detach thread, for instance from an observer handling that status.
void QmiDeviceManager::Disconnect() {
  if (!detachThread_.Started()) return;
  detachStop_->Set();
  detachThread_.Join();
  detachStop_->Reset();
}

// The name comes by value, so the thread has its own copy even after deviceName_ is cleared.
void QmiDeviceManager::DetachThread(std::string name) {
  QmiHandle watch;
  {
    CsLock lock(mutex_);
    watch = watchFile_;
  }
  std::string text;
  // Stays in force for the error case, which sets only the text.
  uint8_t status = StatusNotice::kFailed;
  uint32_t mask = 0;
  switch (platform::QmiDriver::Instance().WaitDeviceEvent(watch, detachStop_.get(), mask)) {
    case platform::QmiDriver::Result::kOk:
      InterpretEvent(mask, name, text, status);
      break;
    case platform::QmiDriver::Result::kCancelled:
      text = "Successful disconnection from " + name + ".\n\n";
      status = StatusNotice::kDisconnected;
      break;
    case platform::QmiDriver::Result::kError:
      text = "Unexpected error in detach notification.\nLast error code: " +
             std::to_string(platform::QmiDriver::LastError()) + "\nDisconnecting from device, " + name + ".\n\n";
      break;
  }
  // Reported first, because ReportStatus closes the service channels for each status possible
  // here; the watch handle follows in CloseDevice.
  MessageManager::Instance().ReportStatus(text, status, GetAdapterNames());
  CloseDevice();
  {
    CsLock lock(mutex_);
    // Emptying the list makes the next enumeration report again. If adapter "A" is still attached,
    // comparing {"A"} with {"A"} would stay silent, while comparing it with an empty list sends
    // the notice.
    adapterNames_.clear();
  }
  EnumerateAdapters();
}

void QmiDeviceManager::InterpretEvent(uint32_t mask, const std::string& name, std::string& text,
                                      uint8_t& status) {
  // The removed bit wins over other bits set in the same mask.
  if (mask & platform::kQmiEventRemoved) {
    text = "The device, " + name + ", has been detached.\nClosing service handles...\n\n";
    CsLock lock(mutex_);
    for (auto it = adapterNames_.begin(); it != adapterNames_.end(); ++it)
      if (*it == name) {
        // Dropped here so that the detached status already lists the adapters without it. Erasing
        // invalidates the iterator, so the loop must end at once; a second adapter of the same
        // name stays listed.
        adapterNames_.erase(it);
        break;
      }
    status = StatusNotice::kDetached;
    return;
  }
  // "0x", up to eight digits and the terminator take 11 characters.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%x", mask);
  text = std::string("Unknown device notification received: Mask:  ") + hex + "\nDisconnecting from device, " +
         name + ".\n\n";
  status = StatusNotice::kFailed;
}

void QmiDeviceManager::CloseDevice() {
  CsLock lock(mutex_);
  if (!connected_) return;
  deviceName_.clear();
  // A failed close is only reported; the handle is forgotten and the connection counts as ended
  // either way.
  if (!CloseDeviceHandle(watchFile_))
    MessageManager::Instance().Report("Error: Detach notification handle did not close successfully:\n\n",
                                      TextNotice::kForUser);
  watchFile_ = kInvalidQmiHandle;
  connected_ = false;
}
