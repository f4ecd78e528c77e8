/*
 * Holds the settings as one raw byte array, with accessors that work on values at fixed offsets
 * inside it. The array is the only state, so a setter changes the stored record directly and
 * leaves the other bytes alone. Indexed groups compute their offset from the index: fonts and
 * margins wrap it into range, while colours rely on the caller.
 */
#pragma once
// `PrefsRec`: the terminal's global settings (qPrf 1), 428 bytes, big-endian.
// Offsets not named here are reserved and kept verbatim.

#include "terminal/settings/RecordField.h"

namespace terminal {

struct PrefsRec {
  static constexpr size_t kSize = 428;
  static constexpr size_t kColourOffset = 320;
  // 18 colours of 6 bytes are 108 bytes, so the table runs from 320 exactly to the record's end at
  // 428.
  static constexpr size_t kColourBytes = 18 * 6;
  std::array<uint8_t, kSize> bytes{};

  TERM_FIELD(int16_t, inputBufferSize, 0)
  TERM_FIELD(int16_t, legacyValue, 2)
  TERM_FIELD(int16_t, legacyPortRef0, 4)
  TERM_FIELD(int16_t, legacyPortRef1, 6)
  TERM_FIELD(int16_t, sendLineWindowPosV, 8)
  TERM_FIELD(int16_t, sendLineWindowPosH, 10)
  TERM_FIELD(int32_t, downloadFolder, 12)
  // Rects as four int16 (top, left, bottom, right) from these offsets.
  static constexpr size_t k_termRectSmall = 16, k_termRectZoomSmall = 24, k_termRectLarge = 32,
                          k_termRectZoomLarge = 40, k_sendLineWindowRect = 256,
                          k_directoryWindowRect = 264;
  TERM_FIELD(uint16_t, termZoomed, 48)
  TERM_FIELD(uint16_t, fileBufferSize, 50)
  TERM_FIELD(int16_t, transferWindowPosV, 52)
  TERM_FIELD(int16_t, transferWindowPosH, 54)
  TERM_FIELD(int16_t, findWindowPosV, 56)
  TERM_FIELD(int16_t, findWindowPosH, 58)
  TERM_FIELD(int16_t, dialWindowPosV, 60)
  TERM_FIELD(int16_t, dialWindowPosH, 62)
  TERM_FIELD(uint8_t, fontSize, 64)
  TERM_FIELD(uint8_t, keyOptions, 65)
  TERM_FIELD(uint8_t, printFontSize, 66)
  TERM_FIELD(uint8_t, printNoHeader, 67)
  TERM_FIELD(uint8_t, options, 72)
  TERM_FIELD(uint8_t, windowOptions, 73)
  TERM_FIELD(uint8_t, colourOn, 76)
  TERM_FIELD(uint8_t, defaultFore, 78)
  TERM_FIELD(uint8_t, defaultBack, 79)
  static constexpr size_t k_foreMap = 80, k_backMap = 88;
  TERM_FIELD(uint8_t, redialDelay, 96)
  TERM_FIELD(uint8_t, dialTimeout, 97)
  TERM_FIELD(char, dialMode, 98)
  TERM_FIELD(uint8_t, hangupOptions, 99)
  TERM_FIELD(uint8_t, breakLengthShort, 100)
  TERM_FIELD(uint8_t, breakLengthLong, 101)
  TERM_FIELD(uint32_t, textCreator, 112)
  TERM_FIELD(uint32_t, binaryCreator, 116)
  TERM_FIELD(uint32_t, binaryType, 120)
  // scriptFonts: four 16-byte length-prefixed names from offset 128.
  std::string scriptFont(int mode) const {
    // The mask wraps `mode` to 0..3: mode 2 starts at 160, and mode 5 is the same as 1. The length
    // byte leaves 15 for the name.
    return PStrFromField(std::span<const uint8_t>(bytes).subspan(128 + 16 * (mode & 3), 16));
  }
  void set_scriptFont(int mode, std::string_view v) {
    PStrToField(std::span<uint8_t>(bytes).subspan(128 + 16 * (mode & 3), 16), v);
  }
  TERM_PSTR(defaultEntryName, 192, 32)
  TERM_PSTR(profileName, 224, 32)
  // printMargins: four uint16 (top, left, bottom, right) from offset 288.
  uint16_t printMargin(int i) const { return GetBe16(bytes, 288 + 2 * (i & 3)); }
  // Wraps like the fonts: index 3 is at 294, and 4 is the top margin again.
  void set_printMargin(int i, uint16_t v) { PutBe16(bytes, 288 + 2 * (i & 3), v); }
  // colours: 18 RGB colours of three uint16 from offset 320.
  uint16_t colour(int index, int component) const {
    // Neither argument is masked: `index` must be 0..17 and `component` 0..2. Colour 2, component
    // 1 is at 320 + 12 + 2 = 334.
    return GetBe16(bytes, kColourOffset + 6 * index + 2 * component);
  }
  void set_colour(int index, int component, uint16_t v) {
    PutBe16(bytes, kColourOffset + 6 * index + 2 * component, v);
  }

  // Compares the reserved bytes too, so records can differ with all named fields equal.
  bool operator==(const PrefsRec&) const = default;
};
// Stops the build if another data member makes the struct larger than the stored record.
static_assert(sizeof(PrefsRec) == PrefsRec::kSize);

// Packs four characters, first one highest: "TEXT" gives 0x54455854. The array size of 5 counts
// the closing null, so literals of other lengths don't compile. The uint8_t casts prevent sign
// extension of characters from 0x80 up.
constexpr uint32_t OSType(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

}  // namespace terminal
