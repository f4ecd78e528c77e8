/*
 * Computes tab fill and text colours by scaling the red, green and blue bytes, and splits a
 * rectangle into gradient bands.
 */
#include "ui/TabColors.h"

#include <algorithm>

COLORREF LightenColor(COLORREF c, float factor) {
  factor = std::max(factor, 1.0f);
  auto ch = [&](int v) {
    int r = static_cast<int>(static_cast<float>(v) * factor);
    // Caps the product, since RGBColor masks with 0xFF: 255 * 1.4 is 357, which would wrap to 101.
    return r > 254 ? 255 : r;
  };
  return RGBColor(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c)));
}

COLORREF DarkenColor(COLORREF c, float factor) {
  if (factor >= 1.0f) factor = 1.0f;
  // Written as a negated test so that a NaN factor also ends up as 0.
  if (!(factor > 0.0f)) factor = 0.0f;
  auto ch = [&](int v) { return static_cast<int>(static_cast<float>(v) * factor); };
  return RGBColor(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c)));
}

COLORREF TabFillColorFor(unsigned flags, bool selected) {
  if (selected) return (flags & kTabLightSelected) ? LightenColor(0xFFFFFF, 1.4f) : 0xFFFFFF;
  if ((flags & kTabGreyEdged) || !(flags & kTabWhiteUnselected)) return DarkenColor(0xC8C0C0, 0.9f);
  return 0xFFFFFF;
}

COLORREF TabTextColorFor(bool selected, COLORREF windowText) {
  return selected ? windowText : 0x0A0A0A;
}

std::vector<GradientBand> GradientBands(ui::Rect r, COLORREF from, COLORREF to) {
  std::vector<GradientBand> bands;
  const int H = r.Height();
  for (int y = 0; y < H; y += 2) {
    // Multiplies before dividing: H 4 from 0 to 100 gives 0 and 50. An empty height skips the
    // loop, so H is no zero divisor here.
    auto ch = [&](int a, int b) { return a + y * (b - a) / H; };
    COLORREF c = RGBColor(ch(RedOf(from), RedOf(to)), ch(GreenOf(from), GreenOf(to)),
                          ch(BlueOf(from), BlueOf(to)));
    bands.push_back({{r.left, r.top + y, r.right, r.top + y + 2}, c});
  }
  return bands;
}
