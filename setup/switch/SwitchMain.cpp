// switch: ejects the modem's storage interface and ends. Takes no arguments
// (any given are ignored), writes nothing, and its exit code is always 0.

#include "platform/devices/DeviceList.h"
#include "platform/devices/StorageEjector.h"
#include "platform/win32/Clock.h"
#include "setup/switch/SwitchApp.h"

int main() {
  platform::DeviceEnumerator devices;
  platform::ScsiEjector ejector;
  setup::CSwitchApp app(devices, ejector, platform::Clock(), setup::InstallerKeyReader());
  app.InitInstance();
  return 0;
}
