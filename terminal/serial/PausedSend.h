#pragma once
// Sending a string with pauses (the modem's hang-up and init strings, the
// function-key string of the pause byte alone): byte by byte with 2 ticks
// between bytes; the byte 221 waits one second and sends a break, the byte
// 222 waits one second. The waits go through `wait`, which keeps the
// program's event loop running.

#include <cstdint>
#include <functional>
#include <string_view>

#include "terminal/serial/SerialLine.h"

namespace terminal {

constexpr uint8_t kPauseBreakByte = 221;
constexpr uint8_t kPauseByte = 222;

// Returns false when the line would not take a byte.
bool sendWithPauses(SerialLine& line, std::string_view text, int breakLength,
                    const std::function<void(uint32_t ticks)>& wait);

}  // namespace terminal
