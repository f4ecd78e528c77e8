#pragma once
// A hook on a window it does not own: an event handler pushed onto the
// window's handler chain. Any number of hooks can sit on one window; the
// latest sees each event first and passes it on through Default(). A hook
// leaves its window by Install(nullptr), by its destructor, or when the
// window is destroyed (every hook of that window is removed then).

#include <wx/event.h>
#include <wx/window.h>

class CSubclassWnd : public wxEvtHandler {
 public:
  CSubclassWnd() = default;
  ~CSubclassWnd() override;
  CSubclassWnd(const CSubclassWnd&) = delete;
  CSubclassWnd& operator=(const CSubclassWnd&) = delete;

  // Adds this hook to the window's chain; nullptr removes it from its window.
  virtual bool Install(wxWindow* window);
  bool IsInstalled() const { return m_window != nullptr; }
  wxWindow* HookedWindow() const { return m_window; }

  // Handles an event of the hooked window; returns whether it was handled.
  // The base passes it on (next hook, then the window itself).
  virtual bool WindowProc(wxEvent& event);
  // Passes the event being handled on to the next hook and the window now;
  // returns true, so that a WindowProc can return its result.
  bool Default();

  // The most recently installed hook of a window, or nullptr.
  static CSubclassWnd* HeadHook(wxWindow* window);

 protected:
  bool TryBefore(wxEvent& event) override;

 private:
  void Remove();
  wxWindow* m_window = nullptr;
  wxEvent* m_current = nullptr;
};
