/*
 * Implements the dialogs for call settings, service codes and dialling a number for a voice
 * message. They load stored values in OnInitDialog and write them back in OnOK, where the Store
 * calls come before SaveSettings. CCallSettingDlg leads: it opens the code dialogs and the
 * forward-number dialog through RunModal and hands finished codes to the dial callback. Modal
 * results are 1 for accepted and 2 for closed without saving.
 */
#include "calls/windows/CallSettingDlgs.h"

#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "calls/CallRules.h"
#include "core/settings/ProgramFolders.h"
#include "core/settings/Settings.h"
#include "ui/SkinDraw.h"
#include "ui/TextUtils.h"
#include "ui/UiEnvironment.h"

using platform::WString;

namespace {

// A missing control, or one of another type, reads as empty text.
WString Text(wxWindow* dlg, int id) {
  auto* e = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id));
  return e ? FromWx(e->GetValue()) : WString();
}
void SetText(wxWindow* dlg, int id, const WString& text) {
  // ChangeValue sends no wxEVT_TEXT, so filling a field from code does not look like typing.
  if (auto* e = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id))) e->ChangeValue(ToWx(text));
}
// Serves radio buttons and check boxes alike; an id that is neither reads as off.
bool Checked(wxWindow* dlg, int id) {
  if (auto* r = dynamic_cast<wxRadioButton*>(dlg->FindWindow(id))) return r->GetValue();
  if (auto* c = dynamic_cast<wxCheckBox*>(dlg->FindWindow(id))) return c->GetValue();
  return false;
}
void Check(wxWindow* dlg, int id, bool on) {
  if (auto* r = dynamic_cast<wxRadioButton*>(dlg->FindWindow(id))) r->SetValue(on);
  if (auto* c = dynamic_cast<wxCheckBox*>(dlg->FindWindow(id))) c->SetValue(on);
}
// The caller's callback replaces the message box when it is set.
void ShowText(const std::function<void(const WString&)>& message, const WString& text) {
  if (message) message(text);
  else UiEnv().MessageBox(text, wxOK | wxICON_EXCLAMATION);
}
}  // namespace

// ---- CCallSettingDlg ----

CCallSettingDlg::CCallSettingDlg(wxWindow* parent, CModemPort* port, CAtDispatcher& dispatcher,
                                 CallSettingActions actions)
    : CBaseDialog(kTemplate, parent), m_settings(port, dispatcher), m_actions(std::move(actions)) {
  m_nBackStyle = 1;
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    const int id = e.GetId();
    for (int f : kFeatureButtons) {
      if (f == id) {
        OnFeatureButton(id);
        return;
      }
    }
    if (id == kForwardCodes) {
      CCallForwardDlg dlg(this);
      RunModal(dlg);
    } else if (id == kWaitingCodes) {
      CCallWaitingDlg dlg(this);
      RunModal(dlg);
    } else if (id == kBrowse) {
      // Cancelling the file dialog keeps the present tune.
      wxFileDialog fd(this, ToWx(UiEnv().String(397)), wxString::FromUTF8(ProgramFilePath("wav")), wxString(),
                      "mid (*.mid)|*.mid|wav (*.wav)|*.wav", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
      if (fd.ShowModal() == wxID_OK) ShowTune(FromWx(fd.GetPath()));
    } else {
      e.Skip();
    }
  });
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) {
    // The prefix can be edited only while the manual choice is on.
    if (e.GetId() == kPrefixManual || e.GetId() == kPrefixAuto)
      if (wxWindow* p = FindWindow(kPrefix)) p->Enable(e.GetId() == kPrefixManual);
    // The privacy choice is recorded at the click and OnOK uses that record, not the buttons.
    if (e.GetId() == kPrivacyOn || e.GetId() == kPrivacyOff) m_settings.m_nPrivacyChoice = e.GetId() == kPrivacyOn;
    e.Skip();
  });
}

// A runModal callback stands in for DoModal and must return the same kind of result, since
// OnFeatureButton goes on only for 1.
int CCallSettingDlg::RunModal(CBaseDialog& dlg) {
  if (m_actions.runModal) return m_actions.runModal(dlg);
  return dlg.DoModal();
}

bool CCallSettingDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  WString tune(Call_szSoundFile);
  // With no stored tune the default file is shown, and pressing OK then stores that path.
  if (tune.empty()) tune = platform::Utf8ToWide(ProgramFilePath("wav/orvovendalAnthem.mid"));
  // The field shows only a file name while the full path is in m_strTunePath, so typing into it
  // would have no effect on what is saved.
  if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(kTune))) field->SetEditable(false);
  ShowTune(tune);
  Check(this, kTuneOn, Call_nAlertTone != 0);
  Check(this, Call_nPrefixAuto ? kPrefixAuto : kPrefixManual, true);
  if (auto* prefix = dynamic_cast<wxTextCtrl*>(FindWindow(kPrefix))) {
    prefix->ChangeValue(ToWx(WString(Call_szPrefixManual)));
    prefix->SetMaxLength(5);
    prefix->Enable(Call_nPrefixAuto == 0);
  }
  m_settings.QueryPrivacy();
  // Shows the choice m_settings holds at this moment; later clicks change it through the radio
  // handler.
  Check(this, m_settings.m_nPrivacyChoice ? kPrivacyOn : kPrivacyOff, true);
  return true;
}

void CCallSettingDlg::ShowTune(const WString& path) {
  // A person reads the tune's name; the setting keeps its path.
  m_strTunePath = path;
  SetText(this, kTune, GetPathFileName(path, false));
}

// A mode of 0 or more means the feature may need a number, so that dialog runs first and any
// result but 1 stops here. Its state and number must be in m_settings before FeatureDial builds
// the code from them.
void CCallSettingDlg::OnFeatureButton(int id) {
  const int mode = callrules::FeatureButtonMode(id);
  if (mode >= 0) {
    CForwardNumberDlg numberDlg(mode, this, m_actions.message);
    if (RunModal(numberDlg) != 1) return;
    m_settings.m_nForwardNumberState = numberDlg.m_nState;
    m_settings.m_strForwardNumber = numberDlg.m_strNumber;
  }
  const WString code = m_settings.FeatureDial(id);
  // With no code to dial the dialog stays open.
  if (code.empty()) return;
  if (m_actions.dial) m_actions.dial(code);
  // The call-settings dialog closes without saving.
  if (IsModal()) EndModal(2);
}

// The tune comes from m_strTunePath because the field lacks its folder. A missing inCall callback
// counts as no call.
void CCallSettingDlg::OnOK() {
  const WString prefix = Text(this, kPrefix);
  CCallSettings::StoreSettings(Checked(this, kTuneOn), m_strTunePath, Checked(this, kPrefixAuto), prefix);
  m_settings.SetPrivacy(m_actions.inCall && m_actions.inCall(), m_settings.m_nPrivacyChoice);
  SaveSettings();
  ShowText(m_actions.message, UiEnv().String(5425));
  if (IsModal()) EndModal(1);
}

// ---- CForwardNumberDlg ----

CForwardNumberDlg::CForwardNumberDlg(int mode, wxWindow* parent, std::function<void(const WString&)> message)
    : CBaseDialog(kTemplate, parent), m_nMode(mode), m_message(std::move(message)) {
  m_nBackStyle = 1;
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) {
    // The number field is open only while the choice with a number is selected.
    if (wxWindow* n = FindWindow(kNumber)) n->Enable(e.GetId() == kWithNumber);
    e.Skip();
  });
}

// Starts with "no number" chosen, so the field is disabled. Mode 1 takes no typed number at all
// and hides it.
bool CForwardNumberDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  Check(this, kNoNumber, true);
  if (wxWindow* n = FindWindow(kNumber)) {
    n->Enable(false);
    if (m_nMode == 1) n->Hide();
  }
  return true;
}

// Leaves the result in m_nState and m_strNumber for the caller to read after a result of 1. With
// the number choice on, mode 0 insists on text, while mode 1 gives state 1 with an empty number.
// The other choice gives state 0 and clears the number.
void CForwardNumberDlg::OnOK() {
  if (Checked(this, kWithNumber)) {
    const WString n = m_nMode == 1 ? WString() : Text(this, kNumber);
    if (m_nMode == 0 && n.empty()) {
      ShowText(m_message, u"Please input the number!");
      // The dialog stays open and its earlier result is untouched.
      return;
    }
    m_strNumber = n;
    m_nState = 1;
  } else {
    m_strNumber.clear();
    m_nState = 0;
  }
  if (IsModal()) EndModal(1);
}

// ---- CCallForwardDlg / CCallWaitingDlg ----

CCallForwardDlg::CCallForwardDlg(wxWindow* parent) : CBaseDialog(kTemplate, parent) { m_nBackStyle = 1; }

bool CCallForwardDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  const auto codes = CCallSettings::ForwardCodes();
  for (int i = 0; i < CCallSettings::kForwardCodeCount; ++i) {
    // The edit ids run on from kFirstEdit in the order of the codes, so field kFirstEdit + 2 shows
    // codes[2]. OnOK relies on the same order.
    if (auto* e = dynamic_cast<wxTextCtrl*>(FindWindow(kFirstEdit + i))) {
      e->SetMaxLength(31);
      e->ChangeValue(ToWx(codes[i]));
    }
  }
  return true;
}

void CCallForwardDlg::OnOK() {
  std::array<WString, CCallSettings::kForwardCodeCount> codes;
  for (int i = 0; i < CCallSettings::kForwardCodeCount; ++i) {
    codes[i] = Text(this, kFirstEdit + i);
    // Text that is not a dial string is stored as an empty code, and the other codes are kept.
    if (!callrules::IsDialString(codes[i])) codes[i].clear();
  }
  CCallSettings::StoreForwardCodes(codes);
  SaveSettings();
  if (IsModal()) EndModal(1);
}

CCallWaitingDlg::CCallWaitingDlg(wxWindow* parent) : CBaseDialog(kTemplate, parent) { m_nBackStyle = 1; }

bool CCallWaitingDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetText(this, kOn, WString(Call_szWaittingCodeOn));
  SetText(this, kOff, WString(Call_szWaittingCodeOff));
  // Typing is limited to 31 characters, as in the forwarding dialog.
  for (int id : {kOn, kOff})
    if (auto* e = dynamic_cast<wxTextCtrl*>(FindWindow(id))) e->SetMaxLength(31);
  return true;
}

void CCallWaitingDlg::OnOK() {
  WString on = Text(this, kOn), off = Text(this, kOff);
  // The two codes are checked separately, so a bad one is emptied without affecting the other.
  if (!callrules::IsDialString(on)) on.clear();
  if (!callrules::IsDialString(off)) off.clear();
  CCallSettings::StoreWaitingCodes(on, off);
  SaveSettings();
  if (IsModal()) EndModal(1);
}

// ---- CDialNumberDlg ----

CDialNumberDlg::CDialNumberDlg(wxWindow* parent, CallSettingActions actions)
    : CBaseDialog(kTemplate, parent), m_actions(std::move(actions)) {
  m_nBackStyle = 1;
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    if (e.GetId() == kOk) Submit();
    else if (e.GetId() == kCancel) {
      if (IsModal()) EndModal(2);
    } else {
      e.Skip();
    }
  });
}

bool CDialNumberDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // The field exists only after the base class has built the controls, so its event is bound here
  // and not in the constructor.
  if (auto* e = dynamic_cast<wxTextCtrl*>(FindWindow(kNumber)))
    e->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnNumberChanged(); });
  return true;
}

// Keeps the text up to the first character that cannot be dialled and drops everything after it:
// if "x" is such a character, "12x34" becomes "12". What remains is then cut to kMaxNumber.
void CDialNumberDlg::OnNumberChanged() {
  if (m_bSetting) return;
  WString n = Text(this, kNumber);
  size_t i = 0;
  while (i < n.size() && callrules::IsDialChar(n[i])) ++i;
  bool cut = i < n.size();
  n.resize(i);
  if (n.size() > kMaxNumber) {
    n.resize(kMaxNumber);
    cut = true;
  }
  // Acceptable text is not written back, which leaves the caret where the user put it.
  if (!cut) return;
  ++m_nBeeps;
  wxBell();
  // The flag makes a change event caused by this correction return at once instead of running the
  // check again.
  m_bSetting = true;
  SetText(this, kNumber, n);
  if (auto* e = dynamic_cast<wxTextCtrl*>(FindWindow(kNumber))) e->SetInsertionPointEnd();
  m_bSetting = false;
}

// An empty number is refused and the dialog stays open. Otherwise the number is handed over before
// the dialog closes with 1.
void CDialNumberDlg::Submit() {
  const WString n = Text(this, kNumber);
  if (n.empty()) {
    ShowText(m_actions.message, u"Number cannot be empty!");
    return;
  }
  if (m_actions.dialVoiceMessage) m_actions.dialVoiceMessage(n);
  if (IsModal()) EndModal(1);
}
