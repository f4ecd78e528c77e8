#pragma once
// One device-independent picture held in memory and drawn at its own size.
// Empty until its owner fills it.

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

class CDibImage {
 public:
  virtual ~CDibImage() = default;
  void SetImage(const wxImage& image) { m_bitmap = image.IsOk() ? wxBitmap(image, 24) : wxBitmap(); }
  bool IsEmpty() const { return !m_bitmap.IsOk(); }
  // False when the image is empty or there is no DC.
  bool Draw(wxDC* dc, int x, int y) const {
    if (dc == nullptr || IsEmpty()) return false;
    dc->DrawBitmap(m_bitmap, x, y, false);
    return true;
  }

 private:
  wxBitmap m_bitmap;
};
