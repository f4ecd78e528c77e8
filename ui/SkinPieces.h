#pragma once
// Button skins: a bitmap of five frames side by side, drawn as a nine-piece
// image (corners copied, edges and centre stretched).

#include <vector>

#include "ui/UiTypes.h"

// Drawing states of a skinned button.
enum ButtonDrawState { kDrawNormal = 0, kDrawHover = 1, kDrawPressed = 2, kDrawFocus = 3,
                       kDrawDisabled = 4 };

// Frame index for a drawing state (0 normal, 3 hover/focus, 1 pressed, 2 disabled);
// -1 for any other state.
int ButtonFrameForState(int state);
// Source rectangle of frame `frame` of a five-frame image.
ui::Rect ButtonFrameRect(ui::Size image, int frame);

struct NinePieceSizes {
  int top = 0, bottom = 0, left = 0, right = 0;
};

// The nine copies of `frame` onto a destination of `dest` size at (0, 0):
// four 1:1 corners first, then the stretched top, bottom, left, right edges
// and centre. Pieces with no area are left out, and sources are cut to the
// frame so a frame smaller than its corners never reads outside itself.
std::vector<ui::Blit> NinePieceBlits(ui::Rect frame, ui::Size dest, NinePieceSizes s);
