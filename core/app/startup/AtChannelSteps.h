#pragma once
// What the AT channel adds to the start-up road beyond StartupSteps.h.

class CDashboardApp;

// Until the main window exists, the road initialises the modem itself where
// the main window's dialog initialisation would: the handlers the
// initialisation needs are registered, the parse thread is released, and the
// modem is initialised under the start-up splash, which is then removed.
// Returns the initialisation's outcome.
int InitialiseModemWithoutWindow(CDashboardApp& app);
