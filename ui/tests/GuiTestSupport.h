#pragma once
#include <wx/bitmap.h>
#include <wx/image.h>

#include <string>

#include "ui/UiTypes.h"

// Runs the event loop until nothing is pending, `rounds` times.
void PumpEvents(int rounds = 3);
// A file of the source tree.
std::string SourcePath(const std::string& rel);

inline COLORREF PixelAt(const wxImage& img, int x, int y) {
  return RGBColor(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
}
