// launcher: run from the modem's disk, starts the installer, the driver
// installer or the installed dashboard, and ends with status 0 whatever it
// started. Only --help and --version are taken; any other argument is
// refused (status 2).

#include "platform/cli/CommandLine.h"
#include "platform/devices/DeviceList.h"
#include "setup/launcher/Launcher.h"

namespace {

constexpr const char* kUsage =
    "usage: launcher\n"
    "Run from the USB modem's disk: starts the installer (Setup.exe beside it)\n"
    "when the dashboard is not installed, the driver installer when the modem's\n"
    "port is missing, or else the installed dashboard named in\n"
    "$XDG_CONFIG_HOME/HSDPA/USB Modem.conf.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n";

}  // namespace

int main(int argc, char** argv) {
  // The first argument decides: --help or --version, or a refusal.
  if (argc > 1) {
    if (platform::AnswerStandardOption(argv[1], "launcher", kUsage)) return 0;
    return platform::UnexpectedArgument("launcher", argv[1]);
  }
  platform::DeviceEnumerator devices;
  setup::LauncherMain(setup::MachineContext(devices));
  return 0;
}
