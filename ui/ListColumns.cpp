#include "ui/ListColumns.h"

#include <wx/dcclient.h>
#include <wx/imaglist.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/FitLayout.h"

namespace ui {

namespace {

// A heading is drawn clear of its item's edges.
constexpr int kHeadingPadding = 16;
// Room beyond a cell's text, so it does not touch the next column.
constexpr int kCellComfort = 4;

wxString Heading(wxListCtrl* list, int col) {
  wxListItem item;
  item.SetMask(wxLIST_MASK_TEXT);
  return list->GetColumn(col, item) ? item.GetText() : wxString();
}

}  // namespace

int ListRowsWidth(wxListCtrl* list) {
  // The rows' window is the list's scroll target.
  wxWindow* rows = list->GetTargetWindow();
  return (rows ? rows : list)->GetClientSize().x;
}

int ListCellsNeed(wxListCtrl* list, int col) {
  int iconWidth = 0, iconHeight = 0;
  if (wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL); images && images->GetImageCount() > 0)
    images->GetSize(0, iconWidth, iconHeight);
  wxClientDC dc(list);
  int widest = 0;
  for (long row = 0; row < list->GetItemCount(); ++row) {
    wxListItem item;
    item.SetId(row);
    item.SetColumn(col);
    item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
    if (!list->GetItem(item) || item.GetText().empty()) continue;
    const wxFont font = list->GetItemFont(row);
    dc.SetFont(font.IsOk() ? font : list->GetFont());
    int need = dc.GetTextExtent(item.GetText()).x + kListCellPadding;
    if (col == 0 && item.GetImage() >= 0 && iconWidth > 0) need += iconWidth + kListIconPadding;
    widest = std::max(widest, need);
  }
  return widest;
}

void FitListColumns(wxListCtrl* list) {
  const int columns = list->GetColumnCount();
  if (columns == 0) return;
  std::vector<int> need;
  int lastLeast = 0;
  for (int col = 0; col < columns; ++col) {
    const wxString heading = Heading(list, col);
    const int headingNeed = heading.empty() ? 0 : list->GetTextExtent(heading).x + kHeadingPadding;
    const int cells = ListCellsNeed(list, col);
    need.push_back(std::max(headingNeed, cells > 0 ? cells + kCellComfort : 0));
    if (col == columns - 1) lastLeast = std::max(headingNeed, 20);
  }
  const std::vector<int> widths = FitColumns(need, lastLeast, ListRowsWidth(list));
  for (int col = 0; col < columns; ++col)
    if (list->GetColumnWidth(col) != widths[static_cast<size_t>(col)])
      list->SetColumnWidth(col, widths[static_cast<size_t>(col)]);
}

void KeepColumnsFitted(wxListCtrl* list, std::function<void()> after) {
  struct State {
    bool pending = false;
    int width = -1;  // the rows' width at the last fit
    std::function<void()> after;
  };
  auto state = std::make_shared<State>();
  state->after = std::move(after);
  auto refit = [list, state] {
    state->pending = false;
    state->width = ListRowsWidth(list);
    FitListColumns(list);
    if (state->after) state->after();
  };
  auto changed = [list, state, refit](wxEvent& e) {
    e.Skip();
    if (state->pending) return;
    state->pending = true;
    // Once the rows being filled in have all their texts.
    list->CallAfter(refit);
  };
  list->Bind(wxEVT_LIST_INSERT_ITEM, changed);
  list->Bind(wxEVT_LIST_DELETE_ITEM, changed);
  list->Bind(wxEVT_LIST_DELETE_ALL_ITEMS, changed);
  list->Bind(wxEVT_SIZE, changed);
  // A scroll bar that came or went with the rows changes their width.
  list->Bind(wxEVT_IDLE, [list, state, refit](wxIdleEvent& e) {
    e.Skip();
    if (!state->pending && state->width >= 0 && ListRowsWidth(list) != state->width) refit();
  });
  refit();
}

}  // namespace ui
