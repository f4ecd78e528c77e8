#pragma once
// A bitmap loaded from a picture file (BMP, JPEG or GIF) and rendered into a
// screen-compatible bitmap; transparent picture areas take the fill colour.

#include <wx/bitmap.h>

#include <string>

#include "ui/UiTypes.h"

constexpr COLORREF kNoFill = 0xFFFFFFFFu;

class CPictureBitmap {
 public:
  virtual ~CPictureBitmap() = default;

  // False when a bitmap is already held (the old one stays), when the file
  // cannot be read or is no picture.
  bool LoadFile(const std::string& path, COLORREF fill);
  void DeleteObject() { m_bmp = wxBitmap(); }
  bool IsLoaded() const { return m_bmp.IsOk(); }
  const wxBitmap& Bitmap() const { return m_bmp; }

 protected:
  wxBitmap m_bmp;
};
