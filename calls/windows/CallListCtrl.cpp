#include "calls/windows/CallListCtrl.h"

#include <wx/menu.h>

#include <memory>

#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

namespace {
const char16_t* const kMenuTexts[5] = {u"Call", u"Save number", u"Send message", u"Delete", u"Clear list"};
}

CCallListCtrl::CCallListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_HRULES | wxLC_VRULES) {
  Bind(wxEVT_RIGHT_DOWN, &CCallListCtrl::OnRightClick, this);
  Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent&) {
    wxMouseEvent e(wxEVT_RIGHT_DOWN);
    OnRightClick(e);
  });
}

std::function<void(wxMenu&)>& CCallListCtrl::MenuHook() {
  static std::function<void(wxMenu&)> hook;
  return hook;
}

std::vector<int> CCallListCtrl::SelectedRows() const {
  std::vector<int> rows;
  long i = -1;
  while ((i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) != -1) rows.push_back(static_cast<int>(i));
  return rows;
}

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
    CallAfter([this] { OnRelease(); });
  });
  Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});  // swallowed
}

void CVolumeSliderCtrl::SetRangeAndPos(int min, int max) {
  SetRange(min, max);
  SetValue(min);
}

void CVolumeSliderCtrl::OnRelease() {
  m_bDragging = 0;
  if (m_bActive && m_onVolume) m_onVolume(GetValue());
}
