#pragma once
// A menu bar made of four buttons of a dialog: each opens one drop-down (a
// sub-menu of one menu) under itself; moving the mouse onto another of the
// buttons while a drop-down is open closes it and opens that button's. The
// chosen command reaches the dialog as wxEVT_MENU after the menu has closed.
// One bar for the program.

#include <wx/font.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "ui/UiTypes.h"

class CMenuBarButton;

class CMenuBar : public wxEvtHandler {
 public:
  static CMenuBar* GetInstance();

  // The four drop-downs (wx pops up only menus without a parent, so the
  // bar keeps them apart), the dialog that holds the buttons, and the
  // buttons' control ids. Not owned.
  void Setup(wxMenu* const (&dropDowns)[4], wxWindow* owner, const int (&buttonIds)[4],
             const wxFont& font);
  // Runs the menu loop from `item`; nothing without a menu or owner.
  void TrackMenu(int item);
  // A mouse move (screen point) while a drop-down is open.
  void OnMenuMouseMove(const wxPoint& screen);
  // Dismisses the open drop-down without a choice (as Escape does).
  void CancelMenu() {
    m_nextItem = -1;
    CloseOpenMenu();
  }
  int NextItem() const { return m_nextItem; }
  int CurrentItem() const { return m_currentItem; }

 private:
  CMenuBar();
  ui::Rect ButtonScreenRect(int i) const;
  void CloseOpenMenu();

  wxMenu* m_menus[4] = {nullptr, nullptr, nullptr, nullptr};
  wxWindow* m_owner = nullptr;
  wxFont m_font;
  int m_currentItem = -1;
  int m_nextItem = -1;
  int m_buttonIds[4] = {-1, -1, -1, -1};
  CMenuBarButton* m_buttons[4] = {nullptr, nullptr, nullptr, nullptr};
  wxMenu* m_openMenu = nullptr;
  wxTimer m_watch;  // follows the pointer while a drop-down is open
  wxPoint m_lastPointer;
};
