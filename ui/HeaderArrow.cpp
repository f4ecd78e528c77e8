/*
 * Places the sort arrow and the text of a list header item, both by kHeaderMargin, so that the
 * text starts clear of the arrow.
 */
#include "ui/HeaderArrow.h"

std::vector<ArrowLine> HeaderSortArrow(ui::Rect item, bool ascending) {
  const int m = kHeaderMargin;
  const int L = item.left + 3 * m + 2, B = item.bottom;
  if (ascending) {
    return {
        {L - 2 * m, m - 1, L - 3 * m / 2, B - m, false},
        {L - 3 * m / 2, B - m, L - 5 * m / 2 - 2, B - m, false},
        {L - 5 * m / 2 - 1, B - m - 1, L - 2 * m, m - 2, true},
    };
  }
  return {
      {L - 3 * m / 2, m - 1, L - 2 * m - 1, B - m + 1, false},
      {L - 2 * m - 1, B - m, L - 5 * m / 2 - 1, m - 1, true},
      {L - 5 * m / 2 - 1, m - 1, L - 3 * m / 2, m - 1, true},
  };
}

ui::Rect HeaderTextBox(ui::Rect r, bool sortColumn, bool pressed) {
  const int m = kHeaderMargin;
  if (pressed) {
    r.left += 1;
    r.top += 2;
    r.right += 1;
  }
  // With the item's left at 0 the arrow lies within x 3 to 11, and this inset plus the margin
  // starts the text at 18.
  if (sortColumn) r.left += 2 * m;
  r.left += m;
  r.right -= m;
  return r;
}
