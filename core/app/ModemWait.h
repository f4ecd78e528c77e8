#pragma once
// The wait for the modem's AT port at start-up and after a resume: up to
// `rounds` rounds of 10 tries to find the port, each try after a pause of
// intervalMs / 10 (paint work is let through first); once found, a 5-second
// settling pause and up to as many tries to open it. Every pause runs on
// the injectable clock.

#include <cstdint>
#include <functional>

enum ModemWaitResult : int {
  kModemNotFound = 0,   // no AT port found
  kModemOpened = 1,     // found and opened
  kModemNotOpened = 2,  // found but not opened
};

struct ModemWaitSteps {
  std::function<void()> pump;        // lets pending paint work through
  std::function<bool()> findPort;    // FindModemPort into the app's port name
  std::function<bool()> openPort;    // opens the port found
};

ModemWaitResult WaitForModemLoop(uint8_t rounds, uint16_t intervalMs, const ModemWaitSteps& steps);
