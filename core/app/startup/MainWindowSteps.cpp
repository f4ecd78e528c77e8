// Main window steps of the start-up road. The main window is not part of
// the program yet: start-up initialises the modem under the splash, as the
// main window's dialog initialisation will, and ends where the window would
// be shown.

#include "core/app/DashboardApp.h"
#include "core/app/StartupSteps.h"
#include "core/app/startup/AtChannelSteps.h"

void CreateMainWindow(CDashboardApp&) {}
bool RunMainWindow(CDashboardApp& app) {
  InitialiseModemWithoutWindow(app);
  return false;
}
void DeleteMainWindow(CDashboardApp&) {}
