/*
 * Runs drop-downs one after another in TrackMenu, which blocks while a menu is open. Meanwhile a
 * timer polls the pointer and hands moves to OnMenuMouseMove, which stores the next item and
 * closes the menu. The loop then reads that item and opens its drop-down, or ends when it is
 * negative. Setup must come first, since TrackMenu does nothing without an owner.
 */
#include "ui/MenuBar.h"

#include <wx/utils.h>

#include <dlfcn.h>

#include "ui/MenuBarButton.h"
#include "ui/MenuBarHop.h"

// Created on first use and never deleted.
CMenuBar* CMenuBar::GetInstance() {
  static CMenuBar* bar = new CMenuBar;
  return bar;
}

CMenuBar::CMenuBar() {
  m_watch.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    wxPoint p = wxGetMousePosition();
    if (p != m_lastPointer) {
      m_lastPointer = p;
      OnMenuMouseMove(p);
    }
  });
}

void CMenuBar::Setup(wxMenu* const (&menus)[4], wxWindow* owner, const int (&ids)[4],
                     const wxFont& font) {
  for (int i = 0; i < 4; ++i) m_menus[i] = menus[i];
  m_owner = owner;
  m_font = font;
  for (int i = 0; i < 4; ++i) {
    m_buttonIds[i] = ids[i];
    m_buttons[i] = owner ? dynamic_cast<CMenuBarButton*>(owner->FindWindow(ids[i])) : nullptr;
    if (m_buttons[i] && font.IsOk()) m_buttons[i]->SetFont(font);
  }
}

ui::Rect CMenuBar::ButtonScreenRect(int i) const {
  // Looked up again by id rather than through the stored pointer, which is null for a button of
  // another class; a missing window gives an empty rectangle.
  wxWindow* w = m_owner ? m_owner->FindWindow(m_buttonIds[i]) : nullptr;
  if (w == nullptr) return {};
  wxRect r = w->GetScreenRect();
  return {r.x, r.y, r.x + r.width, r.y + r.height};
}

void CMenuBar::OnMenuMouseMove(const wxPoint& p) {
  ui::Rect rects[4];
  for (int i = 0; i < 4; ++i) rects[i] = ButtonScreenRect(i);
  m_nextItem = MenuHopTarget(p.x, p.y, rects, m_currentItem);
  if (m_nextItem >= 0) CloseOpenMenu();
}

void CMenuBar::CloseOpenMenu() {
  // The open GTK drop-down is taken down; the menu call then returns
  // without a choice.
  if (m_openMenu == nullptr) return;
  using Fn = void (*)(void*);
  // GTK's function is found at run time, once; if it is absent, closing does nothing.
  static Fn popdown = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, "gtk_menu_popdown"));
  if (popdown && m_openMenu->m_menu) popdown(m_openMenu->m_menu);
}

void CMenuBar::TrackMenu(int item) {
  if (m_owner == nullptr) return;
  while (item >= 0 && item < 4) {
    m_currentItem = item;
    // Each drop-down starts with no hop pending, so a menu dismissed without
    // moving the mouse ends the loop instead of opening again.
    m_nextItem = -1;
    wxMenu* sub = m_menus[item];
    ui::Rect r = ButtonScreenRect(item);
    if (sub == nullptr) break;
    if (m_buttons[item]) m_buttons[item]->SetMenuOpen(true);
    // Primed before the timer starts, so a pointer at rest does not count as a move on the first
    // tick.
    m_lastPointer = wxGetMousePosition();
    m_openMenu = sub;
    m_watch.Start(30);
    int cmd = m_owner->GetPopupMenuSelectionFromUser(*sub, m_owner->ScreenToClient(wxPoint(r.left, r.bottom)));
    m_watch.Stop();
    m_openMenu = nullptr;
    if (m_buttons[item]) m_buttons[item]->SetMenuOpen(false);
    // Moving from button 0 to button 2 leaves 2 here, and the loop opens that menu next.
    item = m_nextItem;
    if (cmd != wxID_NONE) {
      // Queued rather than handled here, so the command runs after this call is done with the
      // menu; the queue takes ownership of the event.
      wxCommandEvent* chosen = new wxCommandEvent(wxEVT_MENU, cmd);
      chosen->SetEventObject(m_owner);
      m_owner->GetEventHandler()->QueueEvent(chosen);
    }
  }
  m_currentItem = -1;
}
