/*
 * Turns a row's bytes into glyphs with half-width positions by advancing a running column by 1 or
 * 2 per character. Screen rows are walked in fixed pairs of cells, kept text by one or two bytes.
 * The cell-to-column lookup repeats the screen layout, so it agrees with what is drawn.
 */
#include "terminal/session/TwoByteLayout.h"

#include <string>

#include "platform/text/WideText.h"

namespace terminal {

namespace {
bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

char32_t Decode(std::string_view bytes) {
  const auto wide = platform::CodePageToWide(bytes, "SHIFT_JIS");
  if (wide.empty()) return U'?';
  const char16_t w = wide[0];
  return w == 0xFFFD ? U'?' : static_cast<char32_t>(w);
}

char32_t Single(uint8_t b) {
  if (b >= 0x20 && b < 0x7F) return b;
  if (b >= 0xA1 && b <= 0xDF) return 0xFF61 + (b - 0xA1);  // half-width katakana
  return b == 0 ? U' ' : U'?';
}
}  // namespace

std::vector<TwoByteGlyph> LayoutTwoByteRow(std::string_view row, int cells) {
  std::vector<TwoByteGlyph> out;
  int column = 0;
  // A pair needs both its cells inside `cells` and the row, so an odd last cell is dropped.
  for (int c = 0; c + 1 < cells && c + 1 < static_cast<int>(row.size()); c += 2) {
    const uint8_t b0 = static_cast<uint8_t>(row[c]), b1 = static_cast<uint8_t>(row[c + 1]);
    // Cells 0, 'A', 0x82, 0xA0 give columns 0 and 1 with widths 1 and 2.
    if (b0 == 0) {
      out.push_back({c, column, 1, Single(b1)});
      column += 1;
    } else if (IsLead(b0)) {
      out.push_back({c, column, 2, Decode(row.substr(static_cast<size_t>(c), 2))});
      column += 2;
    } else {
      out.push_back({c, column, 1, Single(b0)});
      column += 1;
    }
  }
  return out;
}

std::vector<TwoByteGlyph> LayoutShiftJisText(std::string_view text) {
  std::vector<TwoByteGlyph> out;
  int column = 0;
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    // A lead byte that ends the text has no partner and is drawn as '?'.
    if (IsLead(b) && i + 1 < text.size()) {
      out.push_back({static_cast<int>(i), column, 2, Decode(text.substr(i, 2))});
      column += 2;
      i += 2;
    } else {
      out.push_back({static_cast<int>(i), column, 1, Single(b)});
      column += 1;
      i += 1;
    }
  }
  return out;
}

int TwoByteColumnOfCell(std::string_view row, int cells, int cell) {
  int column = 0;
  for (const TwoByteGlyph& g : LayoutTwoByteRow(row, cells)) {
    // An odd cell, a pair's second half, gives the next character's column.
    if (g.cell >= cell) return g.column;
    column = g.column + g.width;
  }
  return column;
}

}  // namespace terminal
