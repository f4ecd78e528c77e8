// The core's small dialogs the main window opens (About, device information,
// exit choice, hot-key window). Not built yet: About and device information
// show nothing, the exit choice is "exit" (1), and the hot-key window does
// not open. Their parts replace this file.

#include "core/windows/PageSteps.h"

void RunAboutDialog(wxWindow*, const platform::WString&, const platform::WString&) {}
void RunDeviceInfoDialog(wxWindow*) {}
int RunExitDialog(wxWindow*) { return 1; }
void RunHotKeyDialog(wxWindow*) {}
