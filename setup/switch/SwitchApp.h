#pragma once
// The mode switcher: a program without a window that ejects the modem's
// storage interface (its built-in disk), which makes the modem show its
// modem interfaces. One pass from start to end; nothing is reported.

#include <functional>
#include <string>
#include <string_view>

#include "platform/devices/DeviceList.h"
#include "platform/devices/StorageEjector.h"
#include "platform/win32/Clock.h"
#include "platform/win32/NamedMutex.h"

namespace setup {

constexpr const char* kSwitchMutexName = "HSDPAswitch";
constexpr size_t kKeyValueBuffer = 256;

class CSwitchApp {
 public:
  // Reads one value of the installer's key; false when the key does not
  // open or the value cannot be read.
  using KeyReader = std::function<bool(std::string_view name, std::string& value)>;

  // `mutexFolder`: where the single-instance lock lives (empty: the
  // runtime folder).
  CSwitchApp(const platform::DeviceEnumerator& devices, platform::IStorageEjector& ejector, platform::IClock& clock,
             KeyReader readKey, std::string mutexFolder = {});

  // The whole program; false in every case (the process then ends with 0).
  bool InitInstance();
  // Takes the single-instance mutex, held until the object goes.
  bool CreateInstanceMutex();

 private:
  const platform::DeviceEnumerator& devices_;
  platform::IStorageEjector& ejector_;
  platform::IClock& clock_;
  KeyReader readKey_;
  std::string mutexFolder_;
  platform::NamedMutex m_hMutex;
};

// The key reader of the installed system: the installer's key file.
CSwitchApp::KeyReader InstallerKeyReader();

}  // namespace setup
