#pragma once
// The shape of a key-coloured image: every run of pixels in a row that differ
// from the key colour becomes one rectangle one pixel high. Shaped windows,
// the splash window and skinned buttons all take their region from here.

#include <cstdint>
#include <vector>

#include "ui/UiTypes.h"

// `rgb`: width x height pixels, three bytes each (red, green, blue), rows
// top to bottom, `stride` bytes apart.
std::vector<ui::Rect> RegionRectsFromRgb(const uint8_t* rgb, int width, int height, int stride,
                                         COLORREF key);
