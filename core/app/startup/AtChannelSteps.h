#pragma once
// What the AT channel adds to the start-up road beyond StartupSteps.h.

class CDashboardApp;

// Start-up is over (the start-up splash is gone): from now on the modem's
// removal shows its notice instead of ending the process at once.
void StartUpEnded();
