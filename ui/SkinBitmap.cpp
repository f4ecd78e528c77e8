/*
 * Adds drawing to the picture bitmap by handing its bitmap to the shared helpers, which cut the
 * source to the bitmap. With nothing loaded, width and height are 0 and the copies draw nothing.
 */
#include "ui/SkinBitmap.h"

#include "ui/SkinDraw.h"

bool CSkinBitmap::LoadFile(const std::string& path) {
  // The base class refuses to load over a held bitmap, so the old one goes first; after a failed
  // load none is left.
  DeleteObject();
  return CPictureBitmap::LoadFile(path, 0x000000);
}

void CSkinBitmap::Draw(wxDC& dc, const ui::Rect& dst) const {
  // The size of dst selects how much is copied and nothing is scaled: a smaller bitmap leaves the
  // remainder of dst untouched.
  BlitPart(dc, dst.left, dst.top, m_bmp, {0, 0, dst.Width(), dst.Height()});
}

void CSkinBitmap::DrawPart(wxDC& dc, int x, int y, const ui::Rect* src) const {
  ui::Rect all{0, 0, GetWidth(), GetHeight()};
  BlitPart(dc, x, y, m_bmp, src ? *src : all);
}

void CSkinBitmap::DrawPartKeyed(wxDC& dc, int x, int y, const ui::Rect& src, COLORREF key,
                                bool transparent) const {
  if (transparent)
    DrawTransparentBitmap(dc, x, y, src.Width(), src.Height(), m_bmp, src.left, src.top, key);
  else
    DrawPart(dc, x, y, &src);
}

void CSkinBitmap::DrawTransparent(wxDC& dc, int x, int y, COLORREF key) const {
  DrawTransparentBitmap(dc, x, y, GetWidth(), GetHeight(), m_bmp, 0, 0, key);
}

void CSkinBitmap::StretchDraw(wxDC& dc, const ui::Rect& dst, const ui::Rect& src) const {
  StretchPart(dc, dst, m_bmp, src);
}

wxRegion CSkinBitmap::CreateRegion(COLORREF key) const { return RegionFromBitmap(m_bmp, key); }
