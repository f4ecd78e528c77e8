/*
 * Decodes a picture file, blends its transparent areas with the fill colour and keeps the result
 * as a 24-bit bitmap. The member is assigned only after the last check, so a failed load leaves
 * the object empty.
 */
#include "ui/PictureBitmap.h"

#include <wx/image.h>
#include <wx/log.h>

#include "ui/SkinDraw.h"

bool CPictureBitmap::LoadFile(const std::string& path, COLORREF fill) {
  if (m_bmp.IsOk()) return false;
  EnsureImageHandlers();
  wxImage img;
  {
    wxLogNull quiet;  // a broken file is reported by the result, not a log box
    if (!wxFileExists(wxString::FromUTF8(path)) || !img.LoadFile(wxString::FromUTF8(path)))
      return false;
  }
  if (!img.IsOk() || img.GetWidth() <= 0 || img.GetHeight() <= 0) return false;
  if (fill != kNoFill && (img.HasMask() || img.HasAlpha())) {
    // Composite the picture over the fill colour so transparent areas take it.
    if (img.HasMask()) img.InitAlpha();
    const int n = img.GetWidth() * img.GetHeight();
    unsigned char* rgb = img.GetData();
    unsigned char* alpha = img.GetAlpha();
    const int fr = RedOf(fill), fg = GreenOf(fill), fb = BlueOf(fill);
    for (int i = 0; i < n; ++i) {
      int a = alpha[i];
      // Weighted mean per channel: value 100 with alpha 51 over fill 200 gives (5100 + 40800) /
      // 255 = 180.
      rgb[3 * i] = static_cast<unsigned char>((rgb[3 * i] * a + fr * (255 - a)) / 255);
      rgb[3 * i + 1] = static_cast<unsigned char>((rgb[3 * i + 1] * a + fg * (255 - a)) / 255);
      rgb[3 * i + 2] = static_cast<unsigned char>((rgb[3 * i + 2] * a + fb * (255 - a)) / 255);
    }
    img.ClearAlpha();
  }
  wxBitmap bmp(img, 24);
  if (!bmp.IsOk()) return false;
  m_bmp = bmp;
  return true;
}
