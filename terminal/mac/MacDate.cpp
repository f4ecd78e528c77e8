/*
 * Converts between Unix time and Macintosh dates, which count local time, so the zone's offset is
 * added one way and taken off the other.
 */
#include "terminal/mac/MacDate.h"

namespace terminal {

uint32_t MacDateFromUnix(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  const int64_t seconds = static_cast<int64_t>(t) + local.tm_gmtoff + kMacEpochOffset;
  return static_cast<uint32_t>(seconds);
}

std::time_t UnixFromMacDate(uint32_t macDate) {
  const int64_t localUnix = static_cast<int64_t>(macDate) - kMacEpochOffset;
  std::time_t guess = static_cast<std::time_t>(localUnix);
  std::tm local{};
  // The offset is looked up with the local seconds standing in for UTC.
  localtime_r(&guess, &local);
  return static_cast<std::time_t>(localUnix - local.tm_gmtoff);
}

uint32_t MacDateNow() { return MacDateFromUnix(std::time(nullptr)); }

}  // namespace terminal
