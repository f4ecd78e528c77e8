// The dashboard program.
#include "core/DashboardApp.h"

wxIMPLEMENT_APP(CDashboardApp);
