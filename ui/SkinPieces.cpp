/*
 * Works out the geometry for drawing a button skin: a state gives a frame index, the index a
 * source rectangle, and that rectangle a list of source and destination pairs. Nothing is painted
 * here; the caller carries out the copies.
 */
#include "ui/SkinPieces.h"

#include <algorithm>

using ui::Blit;
using ui::Rect;

int ButtonFrameForState(int state) {
  switch (state) {
    case kDrawNormal: return 0;
    case kDrawHover: return 3;
    case kDrawPressed: return 1;
    case kDrawFocus: return 3;
    case kDrawDisabled: return 2;
    // Check for -1 before calling ButtonFrameRect, which would return a rectangle left of the
    // image.
    default: return -1;
  }
}

Rect ButtonFrameRect(ui::Size image, int frame) {
  // Integer division: an image 103 wide has frames of 20, and its last 3 columns belong to no
  // frame.
  int w = image.width / 5;
  return {frame * w, 0, (frame + 1) * w, image.height};
}

std::vector<Blit> NinePieceBlits(Rect f, ui::Size d, NinePieceSizes s) {
  const int T = s.top, B = s.bottom, L = s.left, R = s.right;
  const int sx = f.left, sy = f.top, w = f.Width(), h = f.Height(), dw = d.width, dh = d.height;
  std::vector<Blit> out;
  auto add = [&](Rect src, Rect dst, bool copy) {
    // Cut the source to the frame; a 1:1 copy cuts its destination alike.
    Rect c{std::max(src.left, f.left), std::max(src.top, f.top), std::min(src.right, f.right),
           std::min(src.bottom, f.bottom)};
    if (c.IsEmpty() || dst.IsEmpty()) return;
    if (copy) {
      // Moves the destination by the amount cut from the source. With a frame 10 wide, R = 14 and
      // dw = 100, source -4..10 becomes 0..10 and destination 86..100 becomes 90..100.
      dst = {dst.left + (c.left - src.left), dst.top + (c.top - src.top),
             dst.left + (c.left - src.left) + c.Width(), dst.top + (c.top - src.top) + c.Height()};
    }
    out.push_back({c, dst});
  };
  add({sx, sy, sx + L, sy + T}, {0, 0, L, T}, true);
  add({sx + w - R, sy, sx + w, sy + T}, {dw - R, 0, dw, T}, true);
  add({sx, sy + h - B, sx + L, sy + h}, {0, dh - B, L, dh}, true);
  add({sx + w - R, sy + h - B, sx + w, sy + h}, {dw - R, dh - B, dw, dh}, true);
  add({sx + L, sy, sx + w - R, sy + T}, {L, 0, dw - R, T}, false);
  add({sx + L, sy + h - B, sx + w - R, sy + h}, {L, dh - B, dw - R, dh}, false);
  add({sx, sy + T, sx + L, sy + h - B}, {0, T, L, dh - B}, false);
  add({sx + w - R, sy + T, sx + w, sy + h - B}, {dw - R, T, dw, dh - B}, false);
  add({sx + L, sy + T, sx + w - R, sy + h - B}, {L, T, dw - R, dh - B}, false);
  return out;
}
