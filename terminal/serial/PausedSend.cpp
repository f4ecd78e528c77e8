/*
 * Walks a string once, sending each byte or acting on it as a pause.
 */
#include "terminal/serial/PausedSend.h"

namespace terminal {

bool sendWithPauses(SerialLine& line, std::string_view text, int breakLength,
                    const std::function<void(uint32_t ticks)>& wait) {
  bool first = true;
  for (unsigned char c : text) {
    // This gap also precedes pause bytes, so a pause after a character lasts 62 ticks.
    if (!first) wait(2);
    first = false;
    if (c == kPauseBreakByte) {
      wait(60);
      line.sendBreak(breakLength);
    } else if (c == kPauseByte) {
      wait(60);
    } else if (!line.serialPutByte(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace terminal
