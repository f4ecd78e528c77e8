#pragma once
// What the modem port shows or does outside itself: refusal messages, and the
// two outcomes of the modem's removal. The application installs an
// implementation that reaches its windows; every call may come from any
// thread and must not wait for the user-interface thread.

class IPortNotices {
 public:
  virtual ~IPortNotices() = default;
  // True when a refusal may be shown: a main window exists and its
  // quiet-port-errors flag (read under its lock) is 0.
  virtual bool MayShowRefusal() = 0;
  // Shows message `id` of the language resources in a message box (posted).
  virtual void ShowPortMessage(int id) = 0;
  // True while the application is still starting (its splash window exists).
  virtual bool IsStarting() = 0;
  // Ends the process at once with exit code 0.
  virtual void EndProcessNow() = 0;
  // Shows the removal notice (a splash window with message `id`) / hides it.
  virtual void ShowRemovalNotice(int id) = 0;
  virtual void HideRemovalNotice() = 0;
  // Ends the main window, and with it the dashboard.
  virtual void QuitMainWindow() = 0;
};
