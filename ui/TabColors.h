#pragma once
// Colours of the flat tab strip: lighter and darker shades, the tab fills by
// look flags and the two-pixel gradient bands.

#include <vector>

#include "ui/UiTypes.h"

COLORREF LightenColor(COLORREF c, float factor);
COLORREF DarkenColor(COLORREF c, float factor);

// Look flags of the coloured tabs.
enum : unsigned {
  kTabWhiteUnselected = 0x01,
  kTabLightSelected = 0x04,
  kTabGradient = 0x08,
  kTabGreyEdged = 0x10,
};

COLORREF TabFillColorFor(unsigned flags, bool selected);
// Text colour: `windowText` for the selected tab, 0x0A0A0A for the others.
COLORREF TabTextColorFor(bool selected, COLORREF windowText);

struct GradientBand {
  ui::Rect rect;
  COLORREF colour;
};
// Vertical gradient over `r` from `from` at the top to `to`, in bands 2
// pixels high.
std::vector<GradientBand> GradientBands(ui::Rect r, COLORREF from, COLORREF to);
