#pragma once
// What the main window's logic asks of the window itself: the status
// labels, the window's own furniture, message boxes, the pages and
// pop-ups. The wx main window implements it; tests use a recording fake.
// Everything here is called on the user-interface thread.
//
// The pages, pop-ups and dialogs of later parts of the dashboard (call
// page, message and phonebook pages, options page, connection page,
// pop-ups, activation window, exit-choice, hot-key and progress windows)
// are reached through the calls marked "page step" / "dialog step": each
// part that builds one replaces the window's step; until then the window
// answers that the page or dialog does not exist and the logic skips it.

#include <string>

#include "core/mainwindow/StatusIndicators.h"
#include "platform/text/WideText.h"

class IMainWindowView {
 public:
  virtual ~IMainWindowView() = default;

  // ---- status row and furniture ----
  virtual void SetStatusLabel(const indicators::LabelUpdate& update) = 0;
  // Ctrl+Alt+Shift+S; a failure is ignored.
  virtual void RegisterHotKey() {}
  // Title (and tray tip) and the tray icon.
  virtual void SetTitleAndTray(const platform::WString& /*title*/) {}
  virtual void ShowMinimised() {}
  virtual void RestoreWindow() {}
  virtual void HideWindow() {}
  virtual void PostMinimise() {}
  // Sends the full-layout request to the tab container, then lays out the
  // status row.
  virtual void SwitchToFullLayout() {}
  // Ends the modal loop (the default close processing).
  virtual void EndDialog() {}

  // ---- messages ----
  // A message box with a fixed text / a language string, returning when closed.
  virtual void MessageBoxText(const platform::WString& text) = 0;
  virtual void MessageBoxString(int id) = 0;
  // Ends the process at once with `code`.
  virtual void EndProcess(int code) = 0;

  // ---- pages (page steps) ----
  enum class Page { Call, Sms, Phonebook, Options, Connect };
  virtual bool HasPage(Page) { return false; }
  // Selects a page; false when it does not exist or refused.
  virtual bool SelectPage(Page) { return false; }
  // Call page: disables its controls 1015, 1005 and 1146; hides its call
  // buttons; whether a call is under way; its caller number; the text of
  // "+CDTEXT:"; the call is over (WM_USER+31 with 0).
  virtual void DisableCallControls() {}
  virtual void HideCallButtons() {}
  virtual bool CallInProgress() { return false; }
  virtual void SetCallerNumber(const platform::WString&) {}
  virtual void ShowCallText(const platform::WString&) {}
  virtual void CallEnded() {}
  // The handset's "2": the call page hangs up its call (button 1044's
  // work) / answers the ringing call (WM_USER+48).
  virtual void HangUpCall() {}
  virtual void AnswerCall() {}
  // "Programming Successful" / "Programming Unsuccessful": the network's
  // activation result for the call page and the activation window.
  virtual void ProgrammingResult(bool /*success*/) {}
  // Options page: UpdateCommandStates(0) / its activation command.
  virtual void UpdateOptionsCommands() {}
  virtual void RunActivation() {}
  // Phonebook and message pages read the modem's storages.
  virtual void ReadDeviceContacts() {}
  virtual void InitModemMessageStorage() {}
  // First connection page: starts the connection / its network-search wait
  // window is open (and is closed by this call when `close`).
  virtual void StartConnection() {}
  virtual bool NetworkSearchWaiting(bool /*close*/) { return false; }

  // ---- the message page (receiving) ----
  // WM_USER+10 (folder, storage view) to the message page.
  virtual void RefreshSmsPage(int /*folder*/, int /*view*/) {}
  // WM_USER+12 to the message page: the pending flash message or notice.
  virtual void ShowPendingSms() {}
  // The captions of the message page's first three folder items.
  virtual void UpdateSmsCaptions() {}
  // The message page's voice-mail texts (its state only when `setState`)
  // and its voice-mail caption.
  virtual void SetSmsPageVoiceMail(bool /*setState*/, const platform::WString& /*state*/,
                                   const platform::WString& /*count*/) {}

  // ---- pop-ups and dialogs (dialog steps) ----
  // WM_USER+301 with wParam 0: raises the call pop-up (RING, +CLIP).
  virtual void ShowCallPopup() {}
  // WM_USER+302 (1, number): the new-message notice (an empty number for
  // the voice-mail notice).
  virtual void ShowMessageNotice(const platform::WString& /*number*/) {}
  // True when the call pop-up is open and has a window; closes it.
  virtual bool CloseCallPopup() { return false; }
  // Timer 4: the message notice (the sliding pop-up of type 261) closes.
  virtual void CloseNewMessagePopup() {}
  // "+CLIP": an open new-message pop-up (a flash message) closes and its
  // pending message is dropped; the notice stays.
  virtual void CloseFlashMessagePopup() {}
  // The exit-choice dialog: 0 stay, 1 exit, 2 exit and remove the device.
  virtual int RunExitChoice() { return 1; }
  // The PIN entry dialog (WM_USER+304 while the SIM lock is on).
  virtual void RunPinInput() {}
  // The QMI notices (the main window's QMI glue): attaches the window's
  // observer and starts the manager / disconnects the manager.
  virtual void AttachQmi() {}
  virtual void DisconnectQmi() {}
  // The progress window: closes it; true when one was open.
  virtual bool CloseProgress() { return false; }
  // The splash window of the resume road.
  virtual void ShowSplash() {}
  virtual void DestroySplash() {}
};
