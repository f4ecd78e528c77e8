/*
 * Finds the first button other than the current one strictly around the point: with edges 10 and
 * 20, x from 11 to 19 hits.
 */
#include "ui/MenuBarHop.h"

int MenuHopTarget(int x, int y, const ui::Rect (&buttons)[4], int current) {
  for (int i = 0; i < 4; ++i) {
    const ui::Rect& r = buttons[i];
    if (i != current && r.left < x && x < r.right && r.top < y && y < r.bottom) return i;
  }
  return -1;
}
