// switch: ejects the modem's storage interface and ends. Writes nothing and
// ends with status 0 whatever the eject's outcome; only --help and
// --version are taken, and any other argument is refused (status 2).

#include <string>

#include "platform/cli/CommandLine.h"
#include "platform/devices/DeviceList.h"
#include "platform/devices/StorageEjector.h"
#include "platform/win32/Clock.h"
#include "setup/switch/SwitchApp.h"

namespace {

constexpr const char* kUsage =
    "usage: switch\n"
    "Ejects the USB modem's storage interface, so that the modem shows its\n"
    "modem ports. The dashboard starts it when it finds the modem's disk.\n"
    "It reads the install folder from $XDG_CONFIG_HOME/HSDPA/USB Modem.conf,\n"
    "prints nothing and ends with status 0.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n";

}  // namespace

int main(int argc, char** argv) {
  // The first argument decides: --help or --version, or a refusal.
  if (argc > 1) {
    if (platform::AnswerStandardOption(argv[1], "switch", kUsage)) return 0;
    return platform::UnexpectedArgument("switch", argv[1]);
  }
  platform::DeviceEnumerator devices;
  platform::ScsiEjector ejector;
  setup::CSwitchApp app(devices, ejector, platform::Clock(), setup::InstallerKeyReader());
  app.InitInstance();
  return 0;
}
