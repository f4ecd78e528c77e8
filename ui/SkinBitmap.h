#pragma once
// A picture bitmap with the drawing operations the skins need: plain,
// partial, stretched and colour-keyed copies, and the window region of all
// pixels that differ from a key colour.

#include <wx/dc.h>
#include <wx/region.h>

#include "ui/PictureBitmap.h"

class CSkinBitmap : public CPictureBitmap {
 public:
  // Replaces the bitmap; transparent picture areas become black.
  bool LoadFile(const std::string& path);
  int GetWidth() const { return m_bmp.IsOk() ? m_bmp.GetWidth() : 0; }
  int GetHeight() const { return m_bmp.IsOk() ? m_bmp.GetHeight() : 0; }
  ui::Size GetSize() const { return {GetWidth(), GetHeight()}; }

  void Draw(wxDC& dc, const ui::Rect& dst) const;
  void DrawPart(wxDC& dc, int x, int y, const ui::Rect* src = nullptr) const;
  void DrawPartKeyed(wxDC& dc, int x, int y, const ui::Rect& src, COLORREF key,
                     bool transparent) const;
  void DrawTransparent(wxDC& dc, int x, int y, COLORREF key) const;
  void StretchDraw(wxDC& dc, const ui::Rect& dst, const ui::Rect& src) const;
  wxRegion CreateRegion(COLORREF key) const;
};
