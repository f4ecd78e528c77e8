// The core's small dialogs the main window opens (About, device information,
// exit choice, hot-key window) and its QMI observer. Not built yet: About and
// device information show nothing, the exit choice is "exit" (1), the hot-key
// window does not open, and no QMI observer is attached. Their parts
// replace this file.

#include "core/windows/PageSteps.h"

void RunAboutDialog(wxWindow*, const platform::WString&, const platform::WString&) {}
void RunDeviceInfoDialog(wxWindow*) {}
int RunExitDialog(wxWindow*) { return 1; }
void RunHotKeyDialog(wxWindow*) {}
void AttachQmiObserver(wxWindow*) {}
void DisconnectQmi() {}
