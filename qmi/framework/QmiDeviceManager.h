#pragma once
// Knows which network adapters of the modem are attached (USB network
// interfaces with the modem's hardware id, watched through udev and the
// simulated-device folder), connects the QMI layer to one of them by name,
// and watches the connected device for removal. Everything it learns goes
// to the observers as status notices through MessageManager::ReportStatus:
// 0 adapter list changed, 1 connected, 2 failure, 3 disconnected on
// request, 4 device detached.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/qmidevice/QmiHandle.h"
#include "platform/win32/CriticalSection.h"
#include "platform/win32/Event.h"
#include "platform/win32/Thread.h"

class QmiDeviceManager {
 public:
  static constexpr const char* kHardwareId = "USB\\Vid_1614&Pid_7002&Mi_01";

  static QmiDeviceManager& Instance();

  bool StartMonitor();
  void StopMonitor();
  // False (and no notice) when `name` is connected already; true when a
  // status notice of kind 1 or 2 has been raised.
  bool Connect(const std::string& name);
  // Whether an adapter of that name is attached now (looked up afresh).
  bool IsAdapterPresent(const std::string& name);
  void Disconnect();
  bool IsConnected();
  std::string GetDeviceName();
  std::vector<std::string> GetAdapterNames();

 private:
  QmiDeviceManager();
  ~QmiDeviceManager();
  void MonitorThread();
  void EnumerateAdapters();
  void DetachThread(std::string name);
  void InterpretEvent(uint32_t mask, const std::string& name, std::string& text, uint8_t& status);
  void CloseDevice();

  std::vector<std::string> adapterNames_;
  platform::Thread monitorThread_;
  std::shared_ptr<platform::Event> monitorStop_ = platform::Event::Create(true, false);
  std::shared_ptr<platform::Event> changeEvent_ = platform::Event::Create(false, false);
  std::atomic<bool> monitoring_{false};
  std::string deviceName_;
  platform::Thread detachThread_;
  QmiHandle watchFile_ = kInvalidQmiHandle;
  std::shared_ptr<platform::Event> detachStop_ = platform::Event::Create(true, false);
  platform::CriticalSection mutex_;
  bool connected_ = false;
};
