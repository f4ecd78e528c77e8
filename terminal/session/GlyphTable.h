#pragma once
// The one table from the line store's bytes to the characters drawn: Mac
// Roman, except 224-254, where the emulator stores the DEC special graphics
// (line drawing) characters. Control characters shown as glyphs (ANSI mode,
// or with interpreting off) are drawn as the symbols for control codes.

#include <array>
#include <cstdint>

namespace terminal {

class GlyphTable {
 public:
  GlyphTable();
  char32_t operator[](uint8_t byte) const { return table_[byte]; }
  static const GlyphTable& Get();

 private:
  std::array<char32_t, 256> table_{};
};

}  // namespace terminal
