#pragma once
// Dates as the terminal's files keep them: seconds since 1 January 1904,
// local time, in an unsigned 32-bit number.

#include <cstdint>
#include <ctime>

namespace terminal {

// Seconds between 1904-01-01 and 1970-01-01.
constexpr int64_t kMacEpochOffset = 2082844800;

uint32_t MacDateFromUnix(std::time_t t);
std::time_t UnixFromMacDate(uint32_t macDate);
uint32_t MacDateNow();

}  // namespace terminal
