/*
 * Fills a 256-entry table from byte to Unicode character range by range, with a later step
 * overwriting part of an earlier one. Get builds one table on its first call and hands out that
 * same table afterwards.
 */
#include "terminal/session/GlyphTable.h"

#include <string>

#include "terminal/mac/PString.h"

namespace terminal {

namespace {
// DEC special graphics for 0x60-0x7E, stored by the emulator as 224-254.
constexpr char32_t kDecGraphics[31] = {
    0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1, 0x2424, 0x240B, 0x2518,
    0x2510, 0x250C, 0x2514, 0x253C, 0x23BA, 0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524,
    0x2534, 0x252C, 0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7};

// Decodes the first character only: E2 97 86 gives 0x2000 + 0x5C0 + 6 = 0x25C6. Empty or cut-off
// input gives '?'.
char32_t DecodeUtf8(const std::string& s) {
  if (s.empty()) return U'?';
  const auto b = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(s[i])); };
  if (b(0) < 0x80) return b(0);
  if ((b(0) & 0xE0) == 0xC0 && s.size() >= 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if ((b(0) & 0xF0) == 0xE0 && s.size() >= 3)
    return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  if (s.size() >= 4) return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  return U'?';
}
}  // namespace

GlyphTable::GlyphTable() {
  for (int c = 0; c < 32; ++c) table_[c] = 0x2400 + static_cast<char32_t>(c);
  for (int c = 32; c < 127; ++c) table_[c] = static_cast<char32_t>(c);
  table_[127] = 0x2421;
  for (int c = 128; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    table_[c] = DecodeUtf8(MacRomanToUtf8(std::string_view(&byte, 1)));
  }
  // Must follow the Mac Roman loop, whose entries it replaces. Byte 241 takes index 17, 0x2500;
  // byte 255 keeps its Mac Roman character.
  for (int i = 0; i < 31; ++i) table_[224 + i] = kDecGraphics[i];
}

const GlyphTable& GlyphTable::Get() {
  static const GlyphTable table;
  return table;
}

}  // namespace terminal
