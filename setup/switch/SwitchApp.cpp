/*
 * Runs the switcher's one pass in a fixed order: the mutex, the "Path" value, the folder change,
 * then the eject. A failure of either of the first two ends the pass before any device is
 * enumerated.
 */
#include "setup/switch/SwitchApp.h"

#include <unistd.h>

#include "platform/registry/InstallerKey.h"
#include "setup/switch/EjectStorageInterface.h"

namespace setup {

CSwitchApp::CSwitchApp(const platform::DeviceEnumerator& devices, platform::IStorageEjector& ejector,
                       platform::IClock& clock, KeyReader readKey, std::string mutexFolder)
    : devices_(devices), ejector_(ejector), clock_(clock), readKey_(std::move(readKey)),
      mutexFolder_(std::move(mutexFolder)) {}

bool CSwitchApp::CreateInstanceMutex() { return m_hMutex.Create(kSwitchMutexName, mutexFolder_); }

bool CSwitchApp::InitInstance() {
  if (!CreateInstanceMutex()) return false;
  std::string path;
  if (!readKey_("Path", path)) return false;
  // The install folder is only where the switcher works from: when it
  // cannot be entered the eject still goes on.
  [[maybe_unused]] const int entered = ::chdir(path.c_str());
  EjectStorageInterface(devices_, ejector_, clock_, kStorageIdText);
  return false;
}

CSwitchApp::KeyReader InstallerKeyReader() {
  return [](std::string_view name, std::string& value) {
    // The key's path is worked out at each call, not when the reader is made; if the key does not
    // open, the && skips the read.
    const std::string path = platform::InstallerKeyPath();
    return platform::InstallerKeyOpens(path) && platform::ReadInstallerValue(path, name, kKeyValueBuffer, value);
  };
}

}  // namespace setup
