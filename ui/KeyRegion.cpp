/*
 * Scans the image row by row and closes a run at the first key pixel after it; null or empty
 * images give no rectangles.
 */
#include "ui/KeyRegion.h"

#include <cstddef>

std::vector<ui::Rect> RegionRectsFromRgb(const uint8_t* rgb, int width, int height, int stride,
                                         COLORREF key) {
  std::vector<ui::Rect> rects;
  if (rgb == nullptr || width <= 0 || height <= 0) return rects;
  rects.reserve(static_cast<size_t>(height));
  const uint8_t kr = static_cast<uint8_t>(RedOf(key)), kg = static_cast<uint8_t>(GreenOf(key)),
                kb = static_cast<uint8_t>(BlueOf(key));
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = rgb + static_cast<size_t>(y) * stride;
    int runStart = -1;
    for (int x = 0; x < width; ++x, p += 3) {
      bool opaque = p[0] != kr || p[1] != kg || p[2] != kb;
      if (opaque && runStart < 0) {
        runStart = x;
      } else if (!opaque && runStart >= 0) {
        // Right and bottom are exclusive: pixels 1 and 2 of row 0 give {1, 0, 3, 1}.
        rects.push_back({runStart, y, x, y + 1});
        runStart = -1;
      }
    }
    // A run touching the right edge meets no key pixel, so it ends here.
    if (runStart >= 0) rects.push_back({runStart, y, width, y + 1});
  }
  return rects;
}
