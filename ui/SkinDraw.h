#pragma once
// Drawing helpers shared by the toolkit's windows: conversions between the
// logic's types and wx, the colour-keyed blit and the region of a key-coloured
// bitmap (one function for shaped windows, the splash and skinned buttons).

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/region.h>

#include <vector>

#include "platform/text/WideText.h"
#include "ui/UiTypes.h"

inline wxColour ToWx(COLORREF c) { return wxColour(RedOf(c), GreenOf(c), BlueOf(c)); }
inline COLORREF FromWx(const wxColour& c) { return RGBColor(c.Red(), c.Green(), c.Blue()); }
inline wxRect ToWx(const ui::Rect& r) { return wxRect(r.left, r.top, r.Width(), r.Height()); }
inline wxString ToWx(const platform::WString& s) {
  return wxString::FromUTF8(platform::WideToUtf8(s));
}
inline platform::WString FromWx(const wxString& s) {
  return platform::Utf8ToWide(s.utf8_string());
}

// Registers the BMP, JPEG, GIF and PNG readers once.
void EnsureImageHandlers();

// Copies the (sx, sy, w, h) part of `bmp` to (x, y) leaving the pixels of
// colour `key` out. The part is cut to the bitmap.
void DrawTransparentBitmap(wxDC& dc, int x, int y, int w, int h, const wxBitmap& bmp, int sx,
                           int sy, COLORREF key);

// 1:1 copy of a source rectangle (cut to the bitmap) to (x, y).
void BlitPart(wxDC& dc, int x, int y, const wxBitmap& bmp, const ui::Rect& src);
// Stretched copy of a source rectangle (cut to the bitmap) onto `dst`.
void StretchPart(wxDC& dc, const ui::Rect& dst, const wxBitmap& bmp, const ui::Rect& src);

wxRegion RegionFromRects(const std::vector<ui::Rect>& rects);
// All pixels of `bmp` that differ from `key`; empty for an empty bitmap.
wxRegion RegionFromBitmap(const wxBitmap& bmp, COLORREF key);
