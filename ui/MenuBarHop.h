#pragma once
// While a drop-down of the menu bar is open, a mouse move strictly inside
// another bar button hops to that button's menu.

#include "ui/UiTypes.h"

// The button (0..3) whose menu should open next, or -1.
int MenuHopTarget(int x, int y, const ui::Rect (&buttons)[4], int current);
