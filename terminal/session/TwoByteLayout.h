#pragma once
// Japanese (two-byte) rows laid out for drawing. The line store keeps each
// character in two cells: a single-byte character as 0 and the character, a
// two-byte Shift-JIS character as its two bytes; so a row holds twice as
// many cells as it shows half-width columns (at most 160 cells). A
// single-byte character takes one half-width column, a two-byte character
// two. Blank cells, as erasing leaves them, take one column per pair.
// Scroll-back lines keep the text without the 0 bytes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace terminal {

struct TwoByteGlyph {
  int cell;        // the first cell of the character in the row
  int column;      // its first half-width column on the screen
  int width;       // 1 or 2 half-width columns
  char32_t glyph;  // what is drawn (' ' for blanks)
};

// A screen row of `cells` cells.
std::vector<TwoByteGlyph> LayoutTwoByteRow(std::string_view row, int cells);
// A kept line: plain Shift-JIS text.
std::vector<TwoByteGlyph> LayoutShiftJisText(std::string_view text);
// The half-width column where cell `cell` of a row is drawn.
int TwoByteColumnOfCell(std::string_view row, int cells, int cell);

}  // namespace terminal
