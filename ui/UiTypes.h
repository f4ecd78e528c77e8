#pragma once
// Small value types shared by the toolkit's logic and its windows: colours in
// the Windows COLORREF layout (red in bits 0-7, green 8-15, blue 16-23) and
// rectangles that are left-top inclusive, right-bottom exclusive.

#include <cstdint>

using COLORREF = uint32_t;

constexpr COLORREF RGBColor(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// The key colour of shaped windows and skinned buttons: magenta.
constexpr COLORREF kKeyMagenta = RGBColor(255, 0, 255);
// The light background of dialogs, transparent statics and tab strips.
constexpr COLORREF kLightBackground = 0xF3F1EE;

namespace ui {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(int x, int y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
  int width = 0, height = 0;
  friend constexpr bool operator==(const Size&, const Size&) = default;
};

// One copy of a source rectangle of an image to a destination rectangle;
// a stretch when the two differ in size.
struct Blit {
  Rect src;
  Rect dst;
  friend constexpr bool operator==(const Blit&, const Blit&) = default;
};

}  // namespace ui
