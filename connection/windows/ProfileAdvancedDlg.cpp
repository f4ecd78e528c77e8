/*
 * Collects the values of a new profile in m_values and lets the dialog close only once they pass
 * the checks. The constructor fills in a number and authentication type from the settings,
 * OnInitDialog shows m_values through WriteControls, and OnOK reads the controls back before
 * testing them. The address mode in m_values, not the radio itself, decides whether the five
 * address fields are enabled. The caller takes the result from m_values after the dialog has
 * ended.
 */
#include "connection/windows/ProfileAdvancedDlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "connection/ConnProfile.h"
#include "connection/windows/DialogFields.h"
#include "connection/windows/IpAddressCtrl.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "ui/NumberEdit.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

namespace rules = profile_rules;
using platform::WString;

namespace {

using dialog_fields::Checked;
using dialog_fields::Limit;
using dialog_fields::SetChecked;
using dialog_fields::SetText;
using dialog_fields::Text;

}  // namespace

CProfileAdvancedDlg::CProfileAdvancedDlg(wxWindow* parent, int mode, CConnProfile* store)
    : CBaseDialog(kTemplate, parent), m_nMode(mode), m_pStore(store) {
  // Both defaults must be in m_values before OnInitDialog, whose WriteControls copies them to the
  // controls.
  m_values.number = platform::FromBuffer(Internet_szLocalPhoneNumber, std::size(Internet_szLocalPhoneNumber));
  m_values.authType = Internet_nAuthType;
}

wxWindow* CProfileAdvancedDlg::CreateControl(const UiControlTemplate& c) {
  if (c.id == kNumber) {
    auto* e = new CNumberEdit(this, c.id, wxString(), wxPoint(c.x, c.y), wxSize(c.width, c.height));
    e->m_bDialMode = true;
    return e;
  }
  // Each radio pair is a group of its own.
  if (c.id == kRadioChap || c.id == kRadioAuto)
    return new wxRadioButton(this, c.id, ToWx(c.text), wxPoint(c.x, c.y), wxSize(c.width, c.height), wxRB_GROUP);
  for (int id : kAddressIds)
    if (c.id == id) return new CIpAddressCtrl(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height));
  return CBaseDialog::CreateControl(c);
}

CIpAddressCtrl* CProfileAdvancedDlg::Address(size_t i) const {
  return dynamic_cast<CIpAddressCtrl*>(FindWindow(kAddressIds[i]));
}

bool CProfileAdvancedDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  Limit(this, kName, rules::kMaxName);
  Limit(this, kNumber, rules::kMaxNumber);
  Limit(this, kUserName, rules::kMaxUserName);
  Limit(this, kPassword, rules::kMaxPassword);
  // Mode 0 locks the number field, but ReadControls still reads it, so the default number stays in
  // m_values.
  if (m_nMode == 0)
    if (wxWindow* n = FindWindow(kNumber)) n->Disable();
  for (int id : {kRadioAuto, kRadioSpecific})
    if (wxWindow* r = FindWindow(id))
      r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
        // ReadControls comes first because EnableAddresses goes by m_values.addrMode. Without it
        // the fields would follow the mode chosen before the click.
        ReadControls();
        EnableAddresses();
      });
  WriteControls();
  EnableAddresses();
  return true;
}

// Leaves the five addresses alone; OnOK fetches them, and only for the specific mode.
void CProfileAdvancedDlg::ReadControls() {
  m_values.name = Text(this, kName);
  m_values.number = Text(this, kNumber);
  m_values.userName = Text(this, kUserName);
  m_values.password = Text(this, kPassword);
  m_values.isDefault = Checked(this, kDefault);
  // With neither radio set the type is CHAP, which matches WriteControls showing every type other
  // than PAP as CHAP.
  m_values.authType = Checked(this, kRadioPap) ? PROFILE_AUTH_PAP : PROFILE_AUTH_CHAP;
  m_values.addrMode = Checked(this, kRadioSpecific) ? rules::kAddrSpecific : rules::kAddrAutomatic;
}

void CProfileAdvancedDlg::WriteControls() {
  SetText(this, kName, m_values.name);
  SetText(this, kNumber, m_values.number);
  SetText(this, kUserName, m_values.userName);
  SetText(this, kPassword, m_values.password);
  SetChecked(this, kDefault, m_values.isDefault);
  SetChecked(this, kRadioChap, m_values.authType != PROFILE_AUTH_PAP);
  SetChecked(this, kRadioPap, m_values.authType == PROFILE_AUTH_PAP);
  SetChecked(this, kRadioAuto, m_values.addrMode != rules::kAddrSpecific);
  SetChecked(this, kRadioSpecific, m_values.addrMode == rules::kAddrSpecific);
}

void CProfileAdvancedDlg::EnableAddresses() {
  for (size_t i = 0; i < 5; ++i)
    if (CIpAddressCtrl* a = Address(i)) a->Enable(m_values.addrMode == rules::kAddrSpecific);
}

void CProfileAdvancedDlg::OnOK() {
  ReadControls();
  if (m_values.addrMode == rules::kAddrSpecific) {
    for (size_t i = 0; i < 5; ++i)
      if (CIpAddressCtrl* a = Address(i)) m_values.addrs[i] = a->GetAddress();
    // A non-null result is the message text itself. Returning before the base OnOK keeps the
    // dialog open with the entries intact.
    if (const char16_t* conflict = rules::AddressConflict(m_values.addrs)) {
      UiEnv().MessageBox(conflict, wxOK);
      return;
    }
  }
  // With no store, no name counts as taken.
  const bool taken = m_pStore && m_pStore->HasName(m_values.name);
  // A nonzero result is the string id of the message to show; zero lets the dialog end.
  if (const int msg = rules::NewProfileCheck(m_nMode, m_values, taken)) {
    UiEnv().MessageBox(LangString(static_cast<uint32_t>(msg)), wxOK);
    return;
  }
  CBaseDialog::OnOK();
}
