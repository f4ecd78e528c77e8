/*
 * Draws a CCallListModel as a five-column report list and turns its context menu into list
 * commands, and also holds the slider for the speaker volume. Neither control acts on calls
 * itself: the list reports through m_onCommand and the slider through m_onVolume, both set by the
 * owner. AddColumns must run once before Fill, which writes into those columns.
 */
#include "calls/windows/CallListCtrl.h"

#include <wx/menu.h>

#include <memory>

#include "calls/CallListModel.h"
#include "platform/files/OleDate.h"
#include "ui/SkinDraw.h"
#include <wx/datetime.h>
#include "ui/UiEnvironment.h"

namespace {
// Entry i sends kCommands[i], so both arrays must keep the same order: entry 1, "Save number",
// sends 1061.
const char16_t* const kMenuTexts[5] = {u"Call", u"Save number", u"Send message", u"Delete", u"Clear list"};
}

CCallListCtrl::CCallListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_HRULES | wxLC_VRULES) {
  Bind(wxEVT_RIGHT_DOWN, &CCallListCtrl::OnRightClick, this);
  // A right click on a row can arrive as a list event instead of a mouse event. The handler does
  // not read its argument, so a blank mouse event will do.
  Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent&) {
    wxMouseEvent e(wxEVT_RIGHT_DOWN);
    OnRightClick(e);
  });
}

std::function<void(wxMenu&)>& CCallListCtrl::MenuHook() {
  static std::function<void(wxMenu&)> hook;
  return hook;
}

// Starting from -1, GetNextItem searches after the given row, so the rows come out in ascending
// order.
std::vector<int> CCallListCtrl::SelectedRows() const {
  std::vector<int> rows;
  long i = -1;
  while ((i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1) rows.push_back(static_cast<int>(i));
  return rows;
}

void CCallListCtrl::AddColumns() {
  static constexpr int kStrings[5] = {116, 113, 114, 133, 152};
  static constexpr int kWidths[4] = {80, 130, 120, 100};
  const int width = GetClientSize().x;
  // The first four widths add up to 430 and the last column takes the rest, but at least 60: a
  // client width of 600 gives it 170, one of 450 gives it 60.
  for (int i = 0; i < 5; ++i)
    AppendColumn(ToWx(UiEnv().String(kStrings[i])), wxLIST_FORMAT_LEFT, i < 4 ? kWidths[i] : std::max(60, width - 430));
}

platform::WString CCallListCtrl::FormatDate(double ole) {
  const auto cal = platform::CalendarFromOleDate(ole);
  // A value that is not a valid date shows as an empty cell. The calendar's months start at 1 and
  // wxDateTime's at 0, hence the subtraction.
  if (!cal) return {};
  wxDateTime t(static_cast<wxDateTime::wxDateTime_t>(cal->day), static_cast<wxDateTime::Month>(cal->month - 1),
               cal->year, static_cast<wxDateTime::wxDateTime_t>(cal->hour),
               static_cast<wxDateTime::wxDateTime_t>(cal->minute), static_cast<wxDateTime::wxDateTime_t>(cal->second));
  return FromWx(t.Format("%x %X"));
}

void CCallListCtrl::Fill(const CCallListModel& model) {
  // Freezing avoids a repaint for each cell. InsertItem has to create the row before SetItem can
  // fill its other columns.
  Freeze();
  DeleteAllItems();
  const platform::WString noName = UiEnv().String(CCallListModel::kNoName);
  for (int r = 0; r < model.RowCount(); ++r) {
    InsertItem(r, ToWx(model.CellText(r, 0, noName, &CCallListCtrl::FormatDate)));
    for (int c = 1; c < 5; ++c) SetItem(r, c, ToWx(model.CellText(r, c, noName, &CCallListCtrl::FormatDate)));
  }
  Thaw();
}

// The caller owns the menu. kMenuFirst works out to 3, so the items have ids 3 to 7.
wxMenu* CCallListCtrl::BuildMenu() {
  auto* menu = new wxMenu;
  for (int i = 0; i < 5; ++i) menu->Append(kMenuFirst + i, ToWx(kMenuTexts[i]));
  return menu;
}

void CCallListCtrl::OnRightClick(wxMouseEvent&) {
  if (GetSelectedItemCount() < 1) return;
  std::unique_ptr<wxMenu> menu(BuildMenu());
  menu->Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    const int i = e.GetId() - kMenuFirst;
    if (i >= 0 && i < 5 && m_onCommand) m_onCommand(kCommands[i]);
  });
  if (MenuHook()) {
    // The menu is destroyed when this method returns, so the hook may use it only during the call.
    MenuHook()(*menu);
    return;
  }
  PopupMenu(menu.get());
}

CVolumeSliderCtrl::CVolumeSliderCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxSlider(parent, id, 0, 0, 4, pos, size) {
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
    m_bDragging = 1;
    e.Skip();
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    e.Skip();
    // Reading the position is put off until the slider has handled the mouse-up itself, so that
    // OnRelease gets the final value.
    CallAfter([this] { OnRelease(); });
  });
  Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});  // swallowed
}

void CVolumeSliderCtrl::SetRangeAndPos(int min, int max) {
  SetRange(min, max);
  SetValue(min);
}

// Without an active call the release ends the drag but reports no level.
void CVolumeSliderCtrl::OnRelease() {
  m_bDragging = 0;
  if (m_bActive && m_onVolume) m_onVolume(GetValue());
}
