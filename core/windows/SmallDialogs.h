#pragma once
// The core's small dialogs: the exit choice, the hot-key window, the two
// progress windows and the identity window. The exit choice and the progress
// windows are plain dialogs of their templates (no background bitmap, no
// settings reload); the hot-key and identity windows are skinned dialogs
// with the ordinary background.

#include <wx/dialog.h>

#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class wxGauge;

// The text of every CProgressDlg (the main window, the message page and the
// copy-and-move dialog load it before they open one).
extern platform::WString g_strProgressText;

// A plain dialog of the language pack's template `templateId`: its caption,
// size and controls, centred over its parent.
class CPlainDialog : public wxDialog {
 public:
  CPlainDialog(int templateId, wxWindow* parent, long style);
  // Builds the window and runs OnInitDialog; false when it cannot be made.
  bool CreateFromTemplate();
  // CreateFromTemplate, then the modal loop; returns the end code (1 OK,
  // 2 Cancel, -1 when the window could not be made).
  int DoModal();
  virtual bool OnInitDialog() { return true; }
  int TemplateId() const { return m_templateId; }

 protected:
  virtual void OnOK() { EndModal(1); }
  virtual void OnCancel() { EndModal(2); }

 private:
  int m_templateId;
  wxWindow* m_parentWindow;
  long m_style;
};

// The exit choice (template 2382): 1086 exits, 1283 exits and starts the
// device-removal tool; OK, Cancel, Esc and the close box stay.
class CExitDlg : public CPlainDialog {
 public:
  static constexpr int kTemplate = 2382, kExit = 1086, kExitAndRemove = 1283;
  explicit CExitDlg(wxWindow* parent);
  // 0 stay, 1 exit, 2 exit and start the device-removal tool.
  int m_nExitChoice = 0;

 private:
  void OnExit();
  void OnExitAndRemove();
};

// The hot-key window (template 373): the main window's hot key is off while
// it is open; Cancel (Esc, the close box) turns it on again, OK leaves it off
// until the program starts again.
class CHotKeyDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 373;
  explicit CHotKeyDlg(wxWindow* parent);
  bool OnInitDialog() override;

 protected:
  void OnCancel() override;
};

// The two progress windows: a bar (control 1139) from 0 to n with step s and
// a text. Enter and Esc do not close them; their owner keeps a pointer while
// one runs, moves the bar and ends it with PostClose.
class CProgressWindow : public CPlainDialog {
 public:
  static constexpr int kBar = 1139;
  bool OnInitDialog() override;
  void SetRange(int lower, int upper);
  void SetStep(int step) { m_nStep = step; }
  // The bar moves by its step, wrapping to the lower bound past the upper.
  void StepIt();
  void SetPos(int pos);
  int GetPos() const;
  int GetLower() const { return m_nLower; }
  int GetUpper() const { return m_nUpper; }
  // WM_CLOSE: ends the window (its modal run returns 2). Asked before the
  // modal run starts, the run ends at once.
  void PostClose();
  // The text's exchange: true reads the control, false shows the text.
  virtual void UpdateData(bool save) = 0;

 protected:
  CProgressWindow(int templateId, wxWindow* parent, int n, int s);
  void OnOK() override {}
  void OnCancel() override {}
  void ShowText(int id, const platform::WString& text);
  platform::WString ControlText(int id) const;

 private:
  int m_nUpper, m_nStep, m_nLower = 0;
  bool m_bCloseAsked = false;
};

// Template 207: its text (control 1229) is g_strProgressText.
class CProgressDlg : public CProgressWindow {
 public:
  static constexpr int kTemplate = 207, kText = 1229;
  CProgressDlg(wxWindow* parent, int n, int s);
  void UpdateData(bool save) override;
};

// Template 219: its text (control 1147) is its own, empty at the start.
class CProgressMsgDlg : public CProgressWindow {
 public:
  static constexpr int kTemplate = 219, kText = 1147;
  CProgressMsgDlg(wxWindow* parent, int n, int s);
  bool OnInitDialog() override;
  void UpdateData(bool save) override;
  platform::WString m_strText;
};

// The identity window (template 258): mode 0 shows the device identity
// under title 352, mode 1 the firmware version under title 353.
class CIdentityDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 258, kText = 1179;
  static constexpr int kTitleIdentity = 352, kTitleFirmware = 353;
  static constexpr size_t kMaxText = 100;
  // The texts default to the main window's (its modem status).
  CIdentityDlg(wxWindow* parent, int mode);
  CIdentityDlg(wxWindow* parent, int mode, platform::WString deviceId, platform::WString firmware);
  bool OnInitDialog() override;

  platform::WString m_strText;

 private:
  int m_nMode;
  platform::WString m_strDeviceId, m_strFirmware;
};
