// The core's About and device-information dialogs the main window opens.
// Not built yet: they show nothing. Their part replaces this file.

#include "core/windows/PageSteps.h"

void RunAboutDialog(wxWindow*, const platform::WString&, const platform::WString&) {}
void RunDeviceInfoDialog(wxWindow*) {}
