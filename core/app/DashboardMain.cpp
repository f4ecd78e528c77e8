// The dashboard program.
#include "core/app/DashboardApp.h"

wxIMPLEMENT_APP(CDashboardApp);

// In sanitizer builds: what the toolkit's own libraries keep until the end
// of the process is not reported as leaks of the program.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libgtk-3\nleak:libgdk-3\nleak:libglib-2.0\nleak:libgobject-2.0\n"
         "leak:libpango\nleak:libcairo\nleak:libX11\nleak:libharfbuzz\nleak:libatk\nleak:libgio-2.0\n"
         "leak:libdbus\n";
}
