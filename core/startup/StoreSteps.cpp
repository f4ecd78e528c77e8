// Data store steps of the start-up road. The stores are not part of the
// program yet: none is made, and start-up goes on as after a failed load.

#include "core/DashboardApp.h"
#include "core/StartupSteps.h"

void LoadDataStores(CDashboardApp&, ISplashWindow& splash) { splash.SetText(u"Initializing..."); }
void DeleteDataStores(CDashboardApp&) {}
