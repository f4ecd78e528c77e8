// Main window steps of the start-up road. The main window is not part of
// the program yet: start-up ends where it would be shown.

#include "core/DashboardApp.h"
#include "core/StartupSteps.h"

void CreateMainWindow(CDashboardApp&) {}
bool RunMainWindow(CDashboardApp&) { return false; }
void DeleteMainWindow(CDashboardApp&) {}
