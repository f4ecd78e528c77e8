/*
 * Runs one retry loop for both phases, finding and then opening; an empty step counts as a failed
 * try.
 */
#include "core/app/ModemWait.h"

#include "platform/win32/Clock.h"

ModemWaitResult WaitForModemLoop(uint8_t rounds, uint16_t intervalMs, const ModemWaitSteps& steps) {
  const uint32_t pause = intervalMs / 10u;
  // 30 rounds at 1000 ms give 300 tries with 100 ms pauses, about 30 seconds per phase.
  const int tries = rounds * 10;
  auto attempt = [&](const std::function<bool()>& step) {
    for (int i = 0; i < tries; ++i) {
      if (steps.pump) steps.pump();
      platform::Sleep(pause);
      if (step && step()) return true;
    }
    return false;
  };
  if (!attempt(steps.findPort)) return kModemNotFound;
  platform::Sleep(5000);
  return attempt(steps.openPort) ? kModemOpened : kModemNotOpened;
}
