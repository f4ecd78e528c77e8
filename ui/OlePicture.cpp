/*
 * Reads a whole picture file into memory, decodes it there and keeps the image for Render, which
 * scales a copy on each draw.
 */
#include "ui/OlePicture.h"

#include <wx/bitmap.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <vector>

#include "ui/PlainFile.h"
#include "ui/SkinDraw.h"

// The result is the address of the pixels, which m_image still owns: use it as a success flag and
// do not free it. A failed load leaves the earlier picture in place.
uintptr_t COlePicture::Load(const std::string& path) {
  CPlainFile file;
  if (!file.Open(path, 1)) return 0;
  long n = file.GetLength();
  if (n <= 0) return 0;
  std::vector<unsigned char> bytes(static_cast<size_t>(n));
  if (!file.Read(bytes.data(), bytes.size())) return 0;
  file.Close();
  EnsureImageHandlers();
  wxLogNull quiet;
  wxMemoryInputStream in(bytes.data(), bytes.size());
  wxImage img;
  if (!img.LoadFile(in, wxBITMAP_TYPE_ANY) || !img.IsOk()) return 0;
  m_image = img;
  return reinterpret_cast<uintptr_t>(m_image.GetData());
}

bool COlePicture::Render(wxDC& dc, int x, int y, int cx, int cy) const {
  if (!m_image.IsOk()) return false;
  // Each side is replaced on its own, without keeping proportions: a 200x100 picture drawn with cx
  // 50 and cy -1 becomes 50x100.
  if (cx == -1) cx = m_image.GetWidth();
  if (cy == -1) cy = m_image.GetHeight();
  if (cx <= 0 || cy <= 0) return false;
  wxImage scaled = (cx == m_image.GetWidth() && cy == m_image.GetHeight())
                       ? m_image
                       : m_image.Scale(cx, cy, wxIMAGE_QUALITY_HIGH);
  dc.DrawBitmap(wxBitmap(scaled), x, y, true);
  return true;
}
