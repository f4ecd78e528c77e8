#pragma once
// A report list's columns sized to what they show (ui/FitLayout.h's
// FitColumns): each as wide as its widest heading or cell, measured in the
// cell's own font with the list's padding and the row's icon, and the last
// column the rest of the list's width.

#include <wx/listctrl.h>

#include <functional>

namespace ui {

// A cell's text starts this far inside its column and is cut with an
// ellipsis this far before the column's end; an icon takes its width and
// this much more (the list's own drawing).
constexpr int kListCellPadding = 8, kListIconPadding = 5;

// The width the rows have (inside the list's scroll bar).
int ListRowsWidth(wxListCtrl* list);
// The width column `col` needs for its cells (0 for a column of empty cells).
int ListCellsNeed(wxListCtrl* list, int col);
// Sizes the columns now.
void FitListColumns(wxListCtrl* list);
// Sizes them now and again, once the change is over, whenever rows come or
// go, the list changes size or a scroll bar comes or goes; `after` runs after
// each fit (a header of its own takes the widths).
void KeepColumnsFitted(wxListCtrl* list, std::function<void()> after = {});

}  // namespace ui
