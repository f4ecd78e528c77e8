/*
 * Runs the password prompt and the change-password dialog, which both check typed text against the
 * stored form in Internet_szCurrentPwd. A refused entry shows a message and leaves the dialog
 * open, so callers must take only a DoModal result of 1 as success.
 */
#include "core/windows/PasswordDlg.h"

#include <wx/textctrl.h>

#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"

namespace {

constexpr size_t kMaxPassword = 4;

// The edit `id` as a password field of at most 4 characters.
void LimitPassword(wxWindow* dialog, int id) {
  if (auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id))) edit->SetMaxLength(kMaxPassword);
}

// A missing control, or one that is not a text field, reads as empty text.
platform::WString EditText(wxWindow* dialog, int id) {
  auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
  return edit ? platform::Utf8ToWide(edit->GetValue().utf8_string()) : platform::WString();
}

platform::WString StoredPassword() {
  return platform::FromBuffer(Internet_szCurrentPwd, std::size(Internet_szCurrentPwd));
}

void Refuse(int id) { UiEnv().MessageBox(LangString(static_cast<uint32_t>(id)), wxOK); }

}  // namespace

CPasswordDlg::CPasswordDlg(wxWindow* parent) : CBaseDialog(kTemplate, parent) {}

bool CPasswordDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  LimitPassword(this, kEdit);
  // The flag is read only here, so a caller must set it before DoModal.
  if (m_bShowNotice)
    if (wxWindow* notice = FindWindow(kNotice)) notice->Show();
  if (wxWindow* edit = FindWindow(kEdit)) edit->SetFocus();
  return true;
}

void CPasswordDlg::OnOK() {
  m_strPassword = EditText(this, kEdit);
  // With no password set only an empty entry is accepted.
  if (!CheckPassword(m_strPassword, StoredPassword())) {
    Refuse(kMsgWrong);
    return;
  }
  EndModal(1);
}

CChangePasswordDlg::CChangePasswordDlg(wxWindow* parent) : CBaseDialog(kTemplate, parent) {}

bool CChangePasswordDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  for (int id : {kOld, kNew, kConfirm}) LimitPassword(this, id);
  return true;
}

void CChangePasswordDlg::OnOK() {
  m_strOld = EditText(this, kOld);
  m_strNew = EditText(this, kNew);
  m_strConfirm = EditText(this, kConfirm);
  const platform::WString stored = StoredPassword();
  // With no password stored, the old-password field is ignored. This check comes before the
  // comparison of the new texts, so when both are wrong only kMsgWrong is shown.
  if (!stored.empty() && !CheckPassword(m_strOld, stored)) {
    Refuse(kMsgWrong);
    return;
  }
  if (m_strConfirm != m_strNew) {
    Refuse(kMsgMismatch);
    return;
  }
  // An empty new text removes the password.
  platform::CopyToBuffer(Internet_szCurrentPwd, std::size(Internet_szCurrentPwd), m_strNew);
  // The call takes no argument, so the new text must already be in the settings buffer.
  SaveSettingsWithPassword();
  EndModal(1);
}
