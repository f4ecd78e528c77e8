/*
 * Gathers the bitmap copies and the region building behind the skins. The copies share one
 * pattern: cut the source rectangle to the bitmap, stop if nothing is left, then draw. The regions
 * come from the rectangles that RegionRectsFromRgb finds in the pixels.
 */
#include "ui/SkinDraw.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>

#include "ui/KeyRegion.h"

void EnsureImageHandlers() {
  static bool done = false;
  if (done) return;
  done = true;
  // wxImage takes ownership of the handlers. BMP needs no entry, as wxWidgets registers that one
  // itself.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF)) wxImage::AddHandler(new wxGIFHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO)) wxImage::AddHandler(new wxICOHandler);
}

namespace {

// A rectangle wholly outside the bitmap comes back with its edges crossed, so callers test IsEmpty
// before using it.
ui::Rect CutToBitmap(const wxBitmap& bmp, ui::Rect r) {
  if (!bmp.IsOk()) return {};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, bmp.GetWidth());
  r.bottom = std::min(r.bottom, bmp.GetHeight());
  return r;
}

}  // namespace

void DrawTransparentBitmap(wxDC& dc, int x, int y, int w, int h, const wxBitmap& bmp, int sx,
                           int sy, COLORREF key) {
  ui::Rect src = CutToBitmap(bmp, {sx, sy, sx + w, sy + h});
  if (src.IsEmpty()) return;
  // The part is a bitmap of its own, so the mask set on it leaves bmp unchanged.
  wxBitmap part = bmp.GetSubBitmap(ToWx(src));
  part.SetMask(new wxMask(part, ToWx(key)));
  // Moves the target by what was cut off: with sx -3 and x 10 the copy starts at 13, and the
  // visible pixels stay where they belong.
  dc.DrawBitmap(part, x + (src.left - sx), y + (src.top - sy), true);
}

void BlitPart(wxDC& dc, int x, int y, const wxBitmap& bmp, const ui::Rect& r) {
  ui::Rect src = CutToBitmap(bmp, r);
  if (src.IsEmpty()) return;
  wxMemoryDC mem;
  // Selecting as source works on a const bitmap and spares the copy that SelectObject may make.
  mem.SelectObjectAsSource(bmp);
  dc.Blit(x + (src.left - r.left), y + (src.top - r.top), src.Width(), src.Height(), &mem,
          src.left, src.top);
}

// Unlike BlitPart, the cut source still fills all of dst: 100 columns asked of an 80-wide bitmap
// stretch the 80 over the full width.
void StretchPart(wxDC& dc, const ui::Rect& dst, const wxBitmap& bmp, const ui::Rect& r) {
  ui::Rect src = CutToBitmap(bmp, r);
  if (src.IsEmpty() || dst.IsEmpty()) return;
  wxMemoryDC mem;
  mem.SelectObjectAsSource(bmp);
  if (src.Width() == dst.Width() && src.Height() == dst.Height())
    dc.Blit(dst.left, dst.top, dst.Width(), dst.Height(), &mem, src.left, src.top);
  else
    dc.StretchBlit(dst.left, dst.top, dst.Width(), dst.Height(), &mem, src.left, src.top,
                   src.Width(), src.Height());
}

wxRegion RegionFromRects(const std::vector<ui::Rect>& rects) {
  wxRegion region;
  for (const ui::Rect& r : rects) region.Union(ToWx(r));
  return region;
}

wxRegion RegionFromBitmap(const wxBitmap& bmp, COLORREF key) {
  if (!bmp.IsOk() || bmp.GetWidth() <= 0 || bmp.GetHeight() <= 0) return wxRegion();
  wxImage img = bmp.ConvertToImage();
  // RGB data in a wxImage has three bytes per pixel and no row padding, hence the stride of width
  // * 3.
  return RegionFromRects(
      RegionRectsFromRgb(img.GetData(), img.GetWidth(), img.GetHeight(), img.GetWidth() * 3, key));
}
