#pragma once
// `DialRec`: one dialing entry of the settings file ('Dial' resource), 136
// bytes, big-endian. Offsets not named here are reserved and kept verbatim.

#include "terminal/settings/RecordField.h"

namespace terminal {

struct DialRec {
  static constexpr size_t kSize = 136;
  std::array<uint8_t, kSize> bytes{};

  TERM_FIELD(uint16_t, speed16, 0)
  TERM_FIELD(char, parity, 2)
  TERM_FIELD(char, dataBits, 3)
  TERM_FIELD(char, stopBits, 4)
  TERM_FIELD(uint8_t, echo, 5)
  TERM_FIELD(uint8_t, termFlags, 6)
  TERM_FIELD(uint8_t, backspaceChar, 8)
  TERM_FIELD(uint8_t, flowControl, 9)
  TERM_FIELD(uint8_t, hasNumber, 10)
  TERM_FIELD(uint8_t, lineOptions, 11)
  TERM_FIELD(uint8_t, textMode, 12)
  TERM_FIELD(uint8_t, retries, 13)
  TERM_FIELD(int16_t, macroSetId, 14)
  TERM_FIELD(char, sendFormat, 16)
  TERM_FIELD(uint8_t, xferFlags, 17)
  TERM_FIELD(char, receiveProtocol, 18)
  TERM_FIELD(char, sendProtocol, 19)
  TERM_FIELD(uint8_t, byteTimeout, 20)
  TERM_FIELD(uint8_t, blockTimeout, 21)
  TERM_FIELD(uint8_t, sendTimeout, 22)
  TERM_FIELD(uint8_t, receiveTimeout, 23)
  TERM_FIELD(uint8_t, pacingFlags, 24)
  TERM_FIELD(uint8_t, charDelay, 26)
  TERM_FIELD(int16_t, lineDelay, 28)
  TERM_FIELD(char, promptChar, 30)
  TERM_FIELD(char, zmodemBlock, 32)
  TERM_FIELD(uint8_t, escapeFlags, 33)
  TERM_FIELD(int16_t, zmodemWindow, 36)
  TERM_FIELD(uint8_t, kermitOption, 41)
  TERM_FIELD(int16_t, kermitPacket, 42)
  TERM_FIELD(uint8_t, kermitCheck, 44)
  TERM_FIELD(uint32_t, lastCall, 52)
  TERM_FIELD(int16_t, entryListId, 70)
  TERM_PSTR(legacyNumber, 72, 32)
  TERM_PSTR(legacyAutoStart, 104, 24)
  TERM_FIELD(uint32_t, speed, 128)

  bool operator==(const DialRec&) const = default;
};
static_assert(sizeof(DialRec) == DialRec::kSize);

// The entry's line speed: `speed16` when not 0, else `speed`.
uint32_t entrySpeed(const DialRec& entry);
// Stores the speed in `speed`, and in `speed16` when below 57601 (else 0).
void setEntrySpeed(DialRec& entry, uint32_t speed);

}  // namespace terminal
