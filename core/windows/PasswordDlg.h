#pragma once
// The password lock's dialogs: the prompt that guarded actions run while the
// application is locked, and the change-password dialog. Both take their
// templates from the language pack; the edits take at most 4 characters and
// show bullets. The stored form and its check are the settings' own.

#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class CPasswordDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 301, kEdit = 1008, kNotice = 1271;
  static constexpr int kMsgWrong = 414;

  explicit CPasswordDlg(wxWindow* parent);
  bool OnInitDialog() override;

  platform::WString m_strPassword;
  // 1: the notice (control 1271, hidden in the template) is shown.
  int m_bShowNotice = 0;

 protected:
  void OnOK() override;
};

class CChangePasswordDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 302, kOld = 1008, kNew = 1010, kConfirm = 1009;
  static constexpr int kMsgWrong = 414, kMsgMismatch = 415;

  explicit CChangePasswordDlg(wxWindow* parent);
  bool OnInitDialog() override;

  platform::WString m_strOld, m_strNew, m_strConfirm;

 protected:
  void OnOK() override;
};
