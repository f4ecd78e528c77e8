#pragma once
// The incoming-call pop-up (type 260): a small modeless window that slides
// up from the bottom-right corner of the work area and stays on top, with
// answer, reject and mute. It takes clicks while a modal dialog is open:
// GTK's modal grab blocks the windows of the grabbing window's group, so
// the pop-up is put in a window group of its own. The buttons' work is the
// call page's (CCallPageLogic::PopupAnswer / PopupHangUp).

#include <functional>

#include <wx/timer.h>

#include "ui/BaseDialog.h"

class CPopDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 189, kText = 1162;
  static constexpr int kAnswer = 1086, kHangUp = 1129, kMute = 1282, kView = 1087, kClose = 1130,
                       kVoiceMail = 1280;
  static constexpr int kSlideStep = 8, kSlideMs = 50;

  explicit CPopDlg(int type);
  ~CPopDlg() override;

  // Makes the window in `slot` (1 bottom, 2 above the other pop-up);
  // false when it exists already.
  bool CreatePopup(int slot);
  void ShowButtons(bool call);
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
  // The window is going (its tune stops).
  std::function<void()> m_onClosed;

  bool OnInitDialog() override;

 protected:
  void OnCancel() override {}  // Escape never closes it

 private:
  void OnSlide();
  int m_nType;
  int m_nWidth = 0, m_nHeight = 0;
  int m_nSlideStep = 0;
  int m_nSlot = 0;
  int m_bOpen = 0;
  wxTimer m_slideTimer;
};
