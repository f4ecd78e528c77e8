#include "setup/switch/EjectStorageInterface.h"

#include <string>

namespace setup {

namespace {

// The hardware id as the 256-byte property buffer holds it: only the first
// string of a list, lower-cased; an id that does not fit reads as empty.
std::string LoweredFirstId(const std::string& hardwareId) {
  std::string id = hardwareId.substr(0, hardwareId.find('\0'));
  if (id.size() + 1 > kHardwareIdBuffer) return {};
  for (auto& c : id)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return id;
}

}  // namespace

bool EjectStorageInterface(const platform::DeviceEnumerator& devices, platform::IStorageEjector& ejector,
                           platform::IClock& clock, const char* idText) {
  for (const auto& device : devices.Enumerate().interfaces) {
    const std::string id = LoweredFirstId(device.hardwareId);
    if (id.find(idText) == std::string::npos || id.find(kStorageInterfaceText) == std::string::npos) continue;
    for (int attempt = 0; attempt < kEjectTries; ++attempt) {
      if (ejector.Eject(device) || ejector.QueryAndRemove(device)) return true;
      clock.Sleep(kEjectRetryMs);
    }
    return false;
  }
  return false;
}

}  // namespace setup
