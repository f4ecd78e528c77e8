#include "ui/SubclassWnd.h"

#include <map>

namespace {

// Window -> number of our hooks on it (the chain itself is wx's).
std::map<wxWindow*, int>& HookCounts() {
  static std::map<wxWindow*, int> counts;
  return counts;
}

}  // namespace

CSubclassWnd::~CSubclassWnd() {
  if (m_window) Remove();
}

bool CSubclassWnd::Install(wxWindow* window) {
  if (m_window) Remove();
  if (window == nullptr) return true;
  window->PushEventHandler(this);
  m_window = window;
  ++HookCounts()[window];
  return true;
}

void CSubclassWnd::Remove() {
  wxWindow* w = m_window;
  m_window = nullptr;
  w->RemoveEventHandler(this);
  auto it = HookCounts().find(w);
  if (it != HookCounts().end() && --it->second <= 0) HookCounts().erase(it);
}

CSubclassWnd* CSubclassWnd::HeadHook(wxWindow* window) {
  if (HookCounts().count(window) == 0) return nullptr;
  return dynamic_cast<CSubclassWnd*>(window->GetEventHandler());
}

bool CSubclassWnd::WindowProc(wxEvent&) { return Default(); }

bool CSubclassWnd::Default() {
  if (m_current == nullptr || GetNextHandler() == nullptr) return false;
  wxEvent* e = m_current;
  // Run the rest of the chain now, then mark the event done for wx.
  GetNextHandler()->ProcessEventLocally(*e);
  e->Skip(false);
  m_current = nullptr;
  return true;
}

bool CSubclassWnd::TryBefore(wxEvent& event) {
  // Events of other windows (a child's command events on their way up) are
  // not the hooked window's own.
  wxWindow* source = wxDynamicCast(event.GetEventObject(), wxWindow);
  if (m_window == nullptr || (source != nullptr && source != m_window))
    return wxEvtHandler::TryBefore(event);
  if (event.GetEventType() == wxEVT_DESTROY) {
    // The window goes: let it see the event, then take every hook off it.
    wxWindow* w = m_window;
    m_current = &event;
    Default();
    while (CSubclassWnd* head = HeadHook(w)) head->Install(nullptr);
    return true;
  }
  wxEvent* outer = m_current;
  m_current = &event;
  bool handled = WindowProc(event);
  m_current = outer;
  return handled;
}
