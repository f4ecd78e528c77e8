// The splash window of the start-up road.

#include "core/StartupSplash.h"
#include "core/StartupSteps.h"

std::unique_ptr<ISplashWindow> CreateSplashWindow() { return std::make_unique<CStartupSplash>(); }
