#pragma once
// The sort arrow of a list header item, as lines of a light and a dark pen.
// Each line leaves out its end point.

#include <vector>

#include "ui/UiTypes.h"

struct ArrowLine {
  int x1, y1, x2, y2;
  bool dark;  // drawn with the shadow pen, else the highlight pen
};

constexpr int kHeaderMargin = 6;

// `item`: the header item's rectangle in header coordinates.
std::vector<ArrowLine> HeaderSortArrow(ui::Rect item, bool ascending);
// Text box of a header item after the insets (sort column, pressed shift).
ui::Rect HeaderTextBox(ui::Rect item, bool sortColumn, bool pressed);
