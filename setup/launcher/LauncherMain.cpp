// launcher: run from the modem's disk, starts the installer, the driver
// installer or the installed dashboard. Its arguments are ignored and its
// exit code is always 0.

#include "platform/devices/DeviceList.h"
#include "setup/launcher/Launcher.h"

int main() {
  platform::DeviceEnumerator devices;
  setup::LauncherMain(setup::MachineContext(devices));
  return 0;
}
