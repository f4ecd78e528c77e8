#pragma once
// What the call page's logic asks of the main window and of its own window.
// Both are called on the user-interface thread only.

#include "platform/text/WideText.h"

// The main window's part.
class ICallPageHost {
 public:
  virtual ~ICallPageHost() = default;
  // The provisioning state (0 activated, 1 invalid or locked, 2 not
  // activated).
  virtual int ProvisioningState() = 0;
  // A data connection is up.
  virtual bool NetConnected() = 0;
  // The application password lock; the password prompt with its notice line
  // (true when it was accepted, which lifts the lock).
  virtual bool AppLocked() = 0;
  virtual bool AskPassword() = 0;
  // The main window's incoming-call flags cleared; the window brought up.
  virtual void ClearIncomingCallFlags() = 0;
  virtual void BringToFront() = 0;
  // The missed-call indicator on (a missed call was recorded) or off.
  virtual void MissedCallIndicator(bool on) = 0;
  // An answered call: the call page brought forward.
  virtual void CallAnswered() = 0;
  // The incoming-call pop-up closed (the call was answered elsewhere).
  virtual void CloseCallPopup() = 0;
  // A message notice that came in during the call is shown now (when there
  // was one).
  virtual void ShowNoticeAfterCall() = 0;
  // Dialogs left open over the main window are closed (an answered call).
  virtual void CloseDialogsOverMain() {}
};

// The page's own window.
class ICallPageView {
 public:
  virtual ~ICallPageView() = default;
  virtual void MessageBoxText(const platform::WString& text) = 0;
  virtual void MessageBoxString(int id) = 0;
  virtual platform::WString LoadString(int id) = 0;
  // 600 Hz for 50 ms.
  virtual void Beep() = 0;
  // The members changed: the number field, the display and the call state
  // are shown again (the number edit's caret at its end).
  virtual void ShowMembers() = 0;
  // The identity dialog for a service code, modally.
  virtual void OpenIdentity(int mode) = 0;
  // The volume slider active (control enabled) during a call.
  virtual void SetVolumeActive(bool active) = 0;
  virtual void ShowCallButtons(bool show) = 0;
  // A history list changed (0-2).
  virtual void ListChanged(int list) = 0;
  // The contact's name for a number, empty when none.
  virtual platform::WString ContactName(const platform::WString&) { return {}; }
};
