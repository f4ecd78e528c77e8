#pragma once
// Making room for texts in a form laid out by a template: a control whose
// text needs more room than its place gives first takes the free room beside
// it (up to its next neighbour in the same row, or the form's margin). When
// that is not enough, a band of the missing width opens at the control's
// right edge: every control right of it moves over, a control that lies across
// it grows when it stretches (lists, edits, group boxes) or moves over when
// most of it lies beyond, and the form grows by what its margin cannot take.
// Columns and right-aligned button rows keep their alignment that way. A
// hidden control (one that shows in another state of the form) only takes
// the free room beside it. The same runs downwards for heights (wrapped
// labels, scales). Pure geometry, no wx.

#include <vector>

#include "ui/UiTypes.h"

namespace ui {

struct FitBox {
  Rect rect;               // in the form's client area
  int need = 0;            // width (or height) the content needs; 0: as it is
  bool stretches = false;  // grows when a band opens across it
  bool shown = true;       // false: takes free room only, opens no band
};

// Widths: grows the boxes whose width is below `need`, moving and stretching
// the others; returns the form's size afterwards.
Size FitWidths(std::vector<FitBox>& boxes, Size form);
// Heights: the same downwards, `need` being a height.
Size FitHeights(std::vector<FitBox>& boxes, Size form);

// The widths of a report list's columns: each as wide as its content needs
// (`need`: its widest heading or cell with the list's padding), and the last
// one the rest of the list's `width` (never less than it needs for its
// heading, `lastLeast`), so that only the last cuts its texts.
std::vector<int> FitColumns(const std::vector<int>& need, int lastLeast, int width);

}  // namespace ui
