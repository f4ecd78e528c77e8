#pragma once
// The sliding pop-up: a small modeless window that slides up from the
// bottom-right corner of the work area and stays on top, announcing an
// incoming call (type 260: answer, reject and mute, the ring tune) or a
// notice (type 261: view and close for a message, voice mail and close for
// voice mail, the notice tune). It takes clicks while a modal dialog is
// open: GTK's modal grab blocks the windows of the grabbing window's group,
// so the pop-up is put in a window group of its own. The buttons' work is
// the owner's (the call page's CCallPageLogic::PopupAnswer / PopupHangUp,
// the main window's view and voice mail).

#include <functional>

#include <wx/timer.h>

#include "ui/BaseDialog.h"

class CPopDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 189, kText = 1162;
  static constexpr int kAnswer = 1086, kHangUp = 1129, kMute = 1282, kView = 1087, kClose = 1130,
                       kVoiceMail = 1280;
  static constexpr int kSlideStep = 8, kSlideMs = 50;
  static constexpr int kTypeCall = 260, kTypeNotice = 261;

  explicit CPopDlg(int type);
  ~CPopDlg() override;

  // Makes the window in `slot` (1 bottom, 2 above the other pop-up);
  // false when it exists already.
  bool CreatePopup(int slot);
  // The call's buttons, or those of notice kind `noticeKind` (1 to 4 a
  // message: view and close; 5 voice mail: voice mail and close; other
  // kinds leave the buttons as they are).
  void ShowButtons(bool call, int noticeKind = 0);
  void SetText(const platform::WString& text);
  bool IsOpen() const { return m_bOpen != 0; }
  int Slot() const { return m_nSlot; }
  // Destroys the window (WM_USER+34; the object goes with it); true when
  // there was one.
  bool DestroyPopup();
  bool SlideDone() const { return m_nSlideStep == 0; }

  // The buttons' work: true ends the pop-up.
  std::function<bool()> m_onAnswer, m_onHangUp;
  std::function<void()> m_onMute;
  // The notice's view and voice-mail buttons; the pop-up goes after either.
  std::function<void()> m_onView, m_onVoiceMail;
  // The window is going (its tune stops).
  std::function<void()> m_onClosed;
  // A call is under way (no tune then); asked when the window is made.
  std::function<bool()> m_callInProgress;

  // The ring tune of a call pop-up plays (until the pop-up goes or mute).
  static bool CallTonePlaying();

  bool OnInitDialog() override;

 protected:
  void OnCancel() override {}  // Escape never closes it

 private:
  void OnSlide();
  void StartTune();
  void StopTune();
  int m_nType;
  int m_nWidth = 0, m_nHeight = 0;
  int m_nSlideStep = 0;
  int m_nSlot = 0;
  int m_bOpen = 0;
  wxTimer m_slideTimer;
};
