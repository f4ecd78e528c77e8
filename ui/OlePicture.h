#pragma once
// A picture file (BMP, JPEG, GIF, PNG) loaded for one draw and rendered
// scaled into a device context (the contact editor's photo).

#include <wx/dc.h>
#include <wx/image.h>

#include <string>

class COlePicture {
 public:
  virtual ~COlePicture() = default;
  // Non-zero when a picture was loaded; 0 on any failure.
  uintptr_t Load(const std::string& path);
  // cx or cy of -1: the picture's own width or height.
  bool Render(wxDC& dc, int x, int y, int cx, int cy) const;
  int GetWidthPixels() const { return m_image.IsOk() ? m_image.GetWidth() : 0; }
  int GetHeightPixels() const { return m_image.IsOk() ? m_image.GetHeight() : 0; }

 private:
  wxImage m_image;
};
