// The dashboard program. The command line is read before the toolkit
// starts, so --help, --version and a wrong option are answered without a
// display and before anything is read or written.
#include <string>

#include "core/app/DashboardApp.h"
#include "platform/cli/CommandLine.h"

wxIMPLEMENT_APP_NO_MAIN(CDashboardApp);

namespace {

constexpr const char* kProgram = "orvo-talvex-nimb";
constexpr const char* kUsage =
    "usage: orvo-talvex-nimb [--screenshot FILE] [--screenshots DIR]\n"
    "The dashboard of the USB modem: messages, phonebook, calls and connections.\n"
    "\n"
    "  --screenshot FILE   save a picture of the main window once the operator\n"
    "                      shows, then end\n"
    "  --screenshots DIR   save the main window and each window's scenes in DIR,\n"
    "                      then end\n"
    "  --help              show this text and end\n"
    "  --version           show the version and end\n"
    "\n"
    "Environment: DASHBOARD_APP_DIR names the folder of the settings and data\n"
    "files (default: the user's folders $XDG_CONFIG_HOME/orvo-talvex-nimb and\n"
    "$XDG_DATA_HOME/orvo-talvex-nimb); DASHBOARD_SIM_DEVICES the folder where\n"
    "simulated modems register.\n";

// 0 when the program goes on; else the exit status.
int ReadCommandLine(int argc, char** argv, bool& done) {
  done = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (platform::AnswerStandardOption(a, kProgram, kUsage)) return 0;
    if (a == "--screenshot" || a == "--screenshots") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return platform::MissingValue(kProgram, a);
      ++i;
    } else {
      return platform::UnexpectedArgument(kProgram, a);
    }
  }
  done = false;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool done = false;
  const int status = ReadCommandLine(argc, argv, done);
  if (done) return status;
  return wxEntry(argc, argv);
}

// In sanitizer builds: what the toolkit's own libraries keep until the end
// of the process is not reported as leaks of the program.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\n"
         "leak:libpango\nleak:libcairo\nleak:libX11\nleak:libharfbuzz\nleak:libatk\nleak:libgio-2.0\n"
         "leak:libdbus\n";
}
