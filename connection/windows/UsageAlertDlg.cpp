/*
 * Edits the usage limit, its start date and the action taken at the limit, with m_values as the
 * working copy between settings and controls. Opening loads the settings and replaces invalid ones
 * with defaults; the radio and check handlers then keep m_values and the enabled state in step.
 * OnOK reads all controls, stores the values and reports success, but does not call the base
 * class, so the dialog stays open after saving.
 */
#include "connection/windows/UsageAlertDlg.h"

#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <ctime>

#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/PasswordDlg.h"
#include "platform/files/OleDate.h"
#include "platform/win32/Clock.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

namespace {

// Serves check boxes and radio buttons alike; an id that is neither reads as off.
bool Checked(wxWindow* w, int id) {
  if (auto* c = dynamic_cast<wxCheckBox*>(w->FindWindow(id))) return c->GetValue();
  if (auto* r = dynamic_cast<wxRadioButton*>(w->FindWindow(id))) return r->GetValue();
  return false;
}

void SetChecked(wxWindow* w, int id, bool on) {
  if (auto* c = dynamic_cast<wxCheckBox*>(w->FindWindow(id))) c->SetValue(on);
  if (auto* r = dynamic_cast<wxRadioButton*>(w->FindWindow(id))) r->SetValue(on);
}

void EnableItem(wxWindow* w, int id, bool on) {
  if (wxWindow* c = w->FindWindow(id)) c->Enable(on);
}

// An edit's whole text as an integer.
bool ReadInt(wxWindow* w, int id, int32_t& out) {
  auto* e = dynamic_cast<wxTextCtrl*>(w->FindWindow(id));
  if (!e) return false;
  wxString text = e->GetValue();
  text.Trim(true).Trim(false);
  long v = 0;
  // The whole trimmed text must be a number within 32 bits: " 12 " gives 12, while "12a" and an
  // empty field fail. On failure out keeps its value.
  if (text.empty() || !text.ToLong(&v) || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

void SetInt(wxWindow* w, int id, int32_t v) {
  // ChangeValue, unlike SetValue, sends no text event, so filling a field does not look like
  // typing.
  if (auto* e = dynamic_cast<wxTextCtrl*>(w->FindWindow(id))) e->ChangeValue(wxString::Format("%d", v));
}

platform::CalendarTime Today() {
  // Takes the time from the platform clock, not straight from the system, so the default date
  // follows whatever clock is installed.
  return platform::LocalCalendar(std::chrono::system_clock::to_time_t(platform::Clock().Now()));
}

}  // namespace

CUsageAlertDlg::CUsageAlertDlg(wxWindow* parent) : CBaseDialog(kTemplate, parent) { m_nBackStyle = 1; }

wxWindow* CUsageAlertDlg::CreateControl(const UiControlTemplate& c) {
  if (c.id == kDate)
    return new wxDatePickerCtrl(this, c.id, wxDefaultDateTime, wxPoint(c.x, c.y), wxSize(c.width, c.height),
                                wxDP_DROPDOWN | wxDP_SHOWCENTURY);
  return CBaseDialog::CreateControl(c);
}

bool CUsageAlertDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  for (int id : {kVolume, kHours, kMinutes})
    if (auto* e = dynamic_cast<wxTextCtrl*>(FindWindow(id))) e->SetMaxLength(4);
  if (wxWindow* r = FindWindow(kRadioVolume))
    r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
      // Only the enabled state changes here; the text in the fields stays as typed.
      m_values.fluxOrDuration = 0;
      UpdateKindControls();
    });
  if (wxWindow* r = FindWindow(kRadioTime))
    r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
      m_values.fluxOrDuration = 1;
      UpdateKindControls();
    });
  if (wxWindow* c = FindWindow(kDisconnect))
    c->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
      // All three checks are read before UpdateActionControls, because it adjusts them together
      // and writes m_values back to the controls.
      m_values.disconnEnable = Checked(this, kDisconnect) ? 1 : 0;
      m_values.promptEnable = Checked(this, kPrompt) ? 1 : 0;
      m_values.pwdConfirm = Checked(this, kPassword) ? 1 : 0;
      UpdateActionControls();
    });
  if (wxWindow* b = FindWindow(kChangePassword))
    b->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnChangePassword(); });
  LoadFromSettings();
  return true;
}

void CUsageAlertDlg::LoadFromSettings() {
  m_values = CurrentUsageLimitSettings();
  // A date that is no calendar date is never given to the date control.
  if (!UsageDialogSettingsValid(m_values)) ResetToDefaults();
  UpdateKindControls();
  // Also fills the controls for the first time, since it ends in WriteControls.
  UpdateActionControls();
}

// The defaults start today and are saved at once, so opening the dialog on invalid settings
// replaces them even if OK is never pressed.
void CUsageAlertDlg::ResetToDefaults() {
  const platform::CalendarTime t = Today();
  m_values = UsageDialogDefaults(t.year, t.month, t.day);
  StoreUsageLimitSettings(m_values);
  ::SaveSettings();
}

void CUsageAlertDlg::UpdateKindControls() {
  const bool time = m_values.fluxOrDuration == 1;
  EnableItem(this, kHours, time);
  EnableItem(this, kMinutes, time);
  EnableItem(this, kVolume, !time);
}

// Keeps two rules in m_values as well as on screen: prompting is off while disconnecting is on,
// and password confirmation is on only together with disconnecting. Ticking disconnect with prompt
// set clears and disables prompt and enables the password check; unticking it clears and disables
// the password check.
void CUsageAlertDlg::UpdateActionControls() {
  if (m_values.disconnEnable) {
    m_values.promptEnable = 0;
    EnableItem(this, kPrompt, false);
    EnableItem(this, kPassword, true);
  } else {
    EnableItem(this, kPrompt, true);
    m_values.pwdConfirm = 0;
    EnableItem(this, kPassword, false);
  }
  WriteControls();
}

void CUsageAlertDlg::WriteControls() {
  SetChecked(this, kRadioVolume, m_values.fluxOrDuration == 0);
  SetChecked(this, kRadioTime, m_values.fluxOrDuration == 1);
  SetInt(this, kVolume, m_values.fluxVal);
  // The duration is kept in minutes: 135 shows as 2 hours and 15 minutes.
  SetInt(this, kHours, m_values.durationVal / 60);
  SetInt(this, kMinutes, m_values.durationVal % 60);
  SetChecked(this, kPrompt, m_values.promptEnable != 0);
  SetChecked(this, kDisconnect, m_values.disconnEnable != 0);
  SetChecked(this, kPassword, m_values.pwdConfirm != 0);
  if (auto* d = dynamic_cast<wxDatePickerCtrl*>(FindWindow(kDate))) {
    // wxDateTime counts months from 0, so March, stored as 3, is passed as 2. When the values form
    // no date, the control keeps what it shows.
    if (UsageStartIsDate(m_values))
      d->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(m_values.day),
                             static_cast<wxDateTime::Month>(m_values.month - 1), m_values.year));
  }
}

bool CUsageAlertDlg::ReadControls() {
  int32_t volume = 0, hours = 0, minutes = 0;
  // All three fields must parse, including those disabled for the other kind, and m_values is not
  // touched until they do.
  if (!ReadInt(this, kVolume, volume) || !ReadInt(this, kHours, hours) || !ReadInt(this, kMinutes, minutes)) {
    UiEnv().MessageBox(kTextNotInteger, wxOK | wxICON_EXCLAMATION);
    return false;
  }
  m_values.fluxOrDuration = Checked(this, kRadioTime) ? 1 : 0;
  m_values.fluxVal = volume;
  // Minutes above 59 are accepted and carried over: 1 hour and 90 minutes become 150, later shown
  // as 2 hours and 30 minutes.
  m_values.durationVal = hours * 60 + minutes;
  m_values.promptEnable = Checked(this, kPrompt) ? 1 : 0;
  m_values.disconnEnable = Checked(this, kDisconnect) ? 1 : 0;
  m_values.pwdConfirm = Checked(this, kPassword) ? 1 : 0;
  if (auto* d = dynamic_cast<wxDatePickerCtrl*>(FindWindow(kDate))) {
    const wxDateTime v = d->GetValue();
    // An invalid date in the control leaves the earlier start date in place.
    if (v.IsValid()) {
      m_values.year = v.GetYear();
      m_values.month = static_cast<int>(v.GetMonth()) + 1;
      m_values.day = v.GetDay();
    }
  }
  return true;
}

void CUsageAlertDlg::SaveToSettings() {
  StoreUsageLimitSettings(m_values);
  ::SaveSettings();
}

void CUsageAlertDlg::OnOK() {
  // A failed read has already shown its message, so nothing is saved.
  if (!ReadControls()) return;
  SaveToSettings();
  UiEnv().MessageBox(LangString(kMsgSaved), wxOK | wxICON_INFORMATION);
}

void CUsageAlertDlg::OnChangePassword() {
  CChangePasswordDlg dlg(this);
  if (dlg.DoModal() == 1) UiEnv().MessageBox(LangString(kMsgPasswordChanged), wxOK);
}
