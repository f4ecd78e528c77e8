/*
 * Keeps two speed fields in step: 9600 fills both, while 115200 zeroes `speed16` so reads use
 * `speed`.
 */
#include "terminal/settings/DialRec.h"

namespace terminal {

uint32_t entrySpeed(const DialRec& entry) {
  return entry.speed16() != 0 ? entry.speed16() : entry.speed();
}

void setEntrySpeed(DialRec& entry, uint32_t speed) {
  entry.set_speed(speed);
  entry.set_speed16(speed < 57601 ? static_cast<uint16_t>(speed) : 0);
}

}  // namespace terminal
