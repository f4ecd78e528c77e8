// AT channel steps of the start-up road. The modem port, the AT dispatcher
// and modem detection are not part of the program yet: no port object is
// made, no thread starts, and no port is ever found.

#include "core/DashboardApp.h"
#include "core/StartupSteps.h"

void CreateModemPort(CDashboardApp&) {}
void StartAtDispatcher(CDashboardApp&) {}
bool StorageModePresent() { return false; }
bool FindModemPortOnce(CDashboardApp&) { return false; }
bool OpenModemPortOnce(CDashboardApp&, bool) { return false; }
void StopAtDispatcher(CDashboardApp& app) {
  app.m_pParseThread.reset();
  app.m_pQueueThread.reset();
}
void CloseModemPort(CDashboardApp&) {}
