#pragma once
// Line speeds that have no Bxxx constant (14400, 28800, the imitated break's
// speed) set through the kernel's arbitrary-speed interface.

#include <cstdint>

namespace terminal {

// Sets input and output speed; `drain` waits for the output to drain first.
// Returns false with errno set on failure.
bool SetCustomSpeed(int fd, uint32_t speed, bool drain);

}  // namespace terminal
