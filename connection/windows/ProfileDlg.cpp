/*
 * Puts a wx dialog around CProfileEditor: the controls pass user events to the editor, and the
 * editor reads and writes the controls through the IProfileEditorView methods. OnInitDialog builds
 * the editor from the stores and RAS object in m_host, binds the handlers and then lets the editor
 * fill the view. Profile values travel in a ProfileControls structure, so the dialog keeps no copy
 * of them. The view methods look up a control by id at each use and skip one that is not there.
 */
#include "connection/windows/ProfileDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "connection/windows/DialogFields.h"
#include "connection/windows/IpAddressCtrl.h"
#include "connection/windows/ProfileAdvancedDlg.h"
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

// The handler keeps its own copy of fn, so the caller's function object may be a temporary. An id
// with no control is ignored.
void BindButton(wxWindow* w, int id, std::function<void()> fn) {
  if (wxWindow* b = w->FindWindow(id)) b->Bind(wxEVT_BUTTON, [fn](wxCommandEvent&) { fn(); });
}

void BindRadio(wxWindow* w, int id, std::function<void()> fn) {
  if (wxWindow* b = w->FindWindow(id)) b->Bind(wxEVT_RADIOBUTTON, [fn](wxCommandEvent&) { fn(); });
}

}  // namespace

CProfileDlg::CProfileDlg(wxWindow* parent, Host host) : CBaseDialog(kTemplate, parent), m_host(std::move(host)) {
  m_nBackStyle = 1;
}

wxWindow* CProfileDlg::CreateControl(const UiControlTemplate& c) {
  if (c.id == kList) return new wxChoice(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height));
  if (c.id == kNumber) {
    auto* e = new CNumberEdit(this, c.id, wxString(), wxPoint(c.x, c.y), wxSize(c.width, c.height));
    e->m_bDialMode = true;
    return e;
  }
  // Each radio pair is a group of its own.
  if (c.id == kRadioNdis || c.id == kRadioAuto)
    return new wxRadioButton(this, c.id, ToWx(c.text), wxPoint(c.x, c.y), wxSize(c.width, c.height), wxRB_GROUP);
  for (int id : kAddressIds)
    if (c.id == id) return new CIpAddressCtrl(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height));
  return CBaseDialog::CreateControl(c);
}

// Gives null when the control is absent or of another class, so callers test the result. The index
// must be 0 to 4.
CIpAddressCtrl* CProfileDlg::Address(size_t i) const {
  return dynamic_cast<CIpAddressCtrl*>(FindWindow(kAddressIds[i]));
}

bool CProfileDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  CProfileEditor::Deps deps;
  deps.view = this;
  deps.dialStore = m_host.dialStore;
  deps.ndisStore = m_host.ndisStore;
  deps.ras = m_host.ras;
  // The editor has to exist before its OnInitDialog runs and before a handler can fire, since the
  // handlers use m_editor without a null test.
  m_editor = std::make_unique<CProfileEditor>(deps);

  Limit(this, kNumber, rules::kMaxNumber);
  Limit(this, kUserName, rules::kMaxUserName);
  Limit(this, kPassword, rules::kMaxPassword);
  if (wxWindow* list = FindWindow(kList))
    list->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { m_editor->OnSelectionChange(); });
  BindButton(this, kNew, [this] { m_editor->OnNewProfile(); });
  BindButton(this, kSave, [this] { m_editor->OnSave(); });
  BindButton(this, kDelete, [this] { m_editor->OnDeleteProfile(); });
  BindButton(this, kInfo, [this] {
    // The information box needs no class of its own: a plain CBaseDialog on its template runs
    // modally, and the editor dialog waits until it ends.
    CBaseDialog info(kInfoTemplate, this);
    info.DoModal();
  });
  BindRadio(this, kRadioNdis, [this] { m_editor->OnShowNdisProfiles(); });
  BindRadio(this, kRadioDial, [this] { m_editor->OnShowDialProfiles(); });
  BindRadio(this, kRadioAuto, [this] { m_editor->OnAutoAddresses(); });
  BindRadio(this, kRadioSpecific, [this] { m_editor->OnSpecificAddresses(); });
  // Runs after the length limits and bindings are in place.
  m_editor->OnInitDialog();
  // The store choice is offered with the NDIS road only.
  if (Setup_nNDIS == 1)
    for (int id : {kRadioNdis, kRadioDial, kStoreGroup})
      if (wxWindow* w = FindWindow(id)) w->Show();
  return true;
}

// Translates the editor's box kinds to wx styles and the wx answer back to the editor's ids. An
// answer other than wxYES or wxNO comes back as kIdOk, also for a question box.
int CProfileDlg::MessageBox(const WString& text, Box box) {
  long style = wxOK;
  switch (box) {
    case kBoxOk: style = wxOK; break;
    case kBoxInfo: style = wxOK | wxICON_INFORMATION; break;
    case kBoxYesNoQuestion: style = wxYES_NO | wxICON_QUESTION; break;
  }
  switch (UiEnv().MessageBox(text, style)) {
    case wxYES: return kIdYes;
    case wxNO: return kIdNo;
    default: return kIdOk;
  }
}

void CProfileDlg::OwnMessageBox(const WString& text) { UiEnv().MessageBox(text, wxOK); }

WString CProfileDlg::String(int id) { return LangString(static_cast<uint32_t>(id)); }

// Unset radios fall back to automatic addresses and the dial-up store. An address whose control is
// missing keeps the value the caller put in v.
void CProfileDlg::ReadControls(ProfileControls& v) {
  v.number = Text(this, kNumber);
  v.userName = Text(this, kUserName);
  v.password = Text(this, kPassword);
  v.isDefault = Checked(this, kDefault);
  v.addrMode = Checked(this, kRadioSpecific) ? rules::kAddrSpecific : rules::kAddrAutomatic;
  v.selector = Checked(this, kRadioNdis) ? PROFILE_CONN_NDIS : PROFILE_CONN_DIALUP;
  for (size_t i = 0; i < 5; ++i)
    if (CIpAddressCtrl* a = Address(i)) v.addrs[i] = a->GetAddress();
}

// Both radios of a pair are set from opposite tests of one value, so exactly one is on. An unknown
// address mode shows as automatic, and an unknown selector as dial-up.
void CProfileDlg::WriteControls(const ProfileControls& v) {
  SetText(this, kNumber, v.number);
  SetText(this, kUserName, v.userName);
  SetText(this, kPassword, v.password);
  SetChecked(this, kDefault, v.isDefault);
  SetChecked(this, kRadioAuto, v.addrMode != rules::kAddrSpecific);
  SetChecked(this, kRadioSpecific, v.addrMode == rules::kAddrSpecific);
  SetChecked(this, kRadioNdis, v.selector == PROFILE_CONN_NDIS);
  SetChecked(this, kRadioDial, v.selector != PROFILE_CONN_NDIS);
  for (size_t i = 0; i < 5; ++i)
    if (CIpAddressCtrl* a = Address(i)) a->SetAddress(v.addrs[i]);
}

void CProfileDlg::EnableNumber(bool enable) {
  if (wxWindow* w = FindWindow(kNumber)) w->Enable(enable);
}

void CProfileDlg::EnableAddresses(bool enable) {
  for (size_t i = 0; i < 5; ++i)
    if (CIpAddressCtrl* a = Address(i)) a->Enable(enable);
}

void CProfileDlg::FillList(const std::vector<WString>& names, int selected) {
  auto* list = dynamic_cast<wxChoice*>(FindWindow(kList));
  if (!list) return;
  list->Clear();
  for (const WString& n : names) list->Append(ToWx(n));
  // An index outside the names clears the selection: with three names, 0 to 2 select a row, while
  // -1 and 3 select none. An empty list therefore has no selection.
  list->SetSelection(selected >= 0 && selected < static_cast<int>(names.size()) ? selected : wxNOT_FOUND);
}

int CProfileDlg::SelectedIndex() {
  auto* list = dynamic_cast<wxChoice*>(FindWindow(kList));
  // A missing list gives the same -1 that wx returns for no selection, so the editor has one case
  // to handle.
  return list ? list->GetSelection() : -1;
}

bool CProfileDlg::RunNewProfile(int mode, rules::NewProfile& out) {
  // The same mode picks the store and goes to the dialog, so the name check looks in the store
  // that belongs to the new profile's kind.
  CConnProfile* store = mode == PROFILE_CONN_NDIS ? m_host.ndisStore : m_host.dialStore;
  // Built with no parent, as the editor runs it.
  CProfileAdvancedDlg dlg(nullptr, mode, store);
  // Any result but 1 leaves out untouched. The values are copied while dlg, a local object, still
  // exists.
  if (dlg.DoModal() != 1) return false;
  out = dlg.m_values;
  return true;
}

void CProfileDlg::RefreshConnectPage() {
  if (m_host.refreshConnectPage) m_host.refreshConnectPage();
}

// Gives an empty name when the host supplies no function for it.
WString CProfileDlg::ModemName() { return m_host.modemName ? m_host.modemName() : WString(); }

// EndModal is valid only during a modal run; otherwise the window is just hidden and stays
// allocated.
void CProfileDlg::EndDialog() {
  if (IsModal()) EndModal(2);
  else Hide();
}
