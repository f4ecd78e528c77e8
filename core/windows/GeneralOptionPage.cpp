/*
 * Stored settings are copied into the dialog's members, from there into the controls, and back the
 * same way when OK is pressed. The prefix choice and its text skip the members and pass straight
 * between controls and settings. OK also brings two autostart entries into line: the dashboard's
 * own follows the saved setting, while the Plugwatch entry is touched only if the choice differs
 * from what was found at construction.
 */
#include "core/windows/GeneralOptionPage.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "core/mainwindow/OptionsCommands.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/PageSteps.h"
#include "core/windows/PasswordDlg.h"
#include "platform/files/FileIo.h"
#include "platform/registry/AutostartEntry.h"
#include "ui/SkinDraw.h"

namespace {

constexpr size_t kMaxPrefix = 5;

void ShowWriteError(int error) {
  UiEnv().MessageBox(platform::WFormat("\nError! code=%d", error), wxOK | wxICON_ERROR);
}

// The link names the running executable whatever the working directory or the command line was.
// The error_code overload keeps a failed read from throwing; the result is then empty.
std::string DashboardProgram() {
  std::error_code ec;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
}

platform::AutostartEntry PlugwatchEntry() { return platform::AutostartEntry(CGeneralOptionPage::kPlugwatch); }

bool Checked(wxWindow* w) {
  if (auto* c = dynamic_cast<wxCheckBox*>(w)) return c->GetValue();
  if (auto* r = dynamic_cast<wxRadioButton*>(w)) return r->GetValue();
  return false;
}

void Check(wxWindow* w, bool on) {
  if (auto* c = dynamic_cast<wxCheckBox*>(w)) c->SetValue(on);
  else if (auto* r = dynamic_cast<wxRadioButton*>(w)) r->SetValue(on);
}

}  // namespace

// Reads the global setting, not the dialog's members, so a new choice must be saved before this is
// called. Only the value 1 writes the entry; any other value deletes it.
void UpdateOwnAutostartEntry() {
  const platform::AutostartEntry own(platform::WideToUtf8(LangString(CGeneralOptionPage::kOwnEntryName)));
  if (Setup_nAutoLaunchApp == 1) {
    if (int e = own.Write(DashboardProgram())) ShowWriteError(e);
  } else {
    own.Delete();  // a failed delete is not reported
  }
}

CGeneralOptionPage::CGeneralOptionPage(wxWindow* parent) : CBaseDialog(kTemplate, parent) {
  m_nBackStyle = 1;
  // Load() later overwrites m_bAutoLaunch with the stored setting, but m_bAutoLaunchAtStart keeps
  // this value as the baseline for OnOK().
  m_bAutoLaunch = m_bAutoLaunchAtStart = PlugwatchEntry().Exists() ? 1 : 0;
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    switch (e.GetId()) {
      case kUsageAlert: RunUsageAlertDialog(this); break;
      case kDeviceInfo: RunDeviceInfoDialog(this); break;
      case kChangePassword: {
        CChangePasswordDlg dlg(this);
        // Under the program's title, as every message box.
        if (dlg.DoModal() == 1) UiEnv().MessageBox(LangString(kMsgPasswordChanged), wxOK);
        break;
      }
      // Ends with 2 without calling Save(), so edits in the controls are dropped.
      case kClose: EndModal(2); break;
      default: e.Skip();
    }
  });
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) {
    if (e.GetId() == kPrefixManual) SetPrefixChoice(false);
    else if (e.GetId() == kPrefixAuto) SetPrefixChoice(true);
    else e.Skip();
  });
}

bool CGeneralOptionPage::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  Load();
  // Comes after Load(), which may have repaired the setting this reads.
  UpdateOwnAutostartEntry();
  for (int id : {kUsageAlert, kDeviceInfo})
    if (wxWindow* w = FindWindow(id)) w->Show();
  if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kPrefix))) edit->SetMaxLength(kMaxPrefix);
  DoDataExchange(false);
  return true;
}

// Changes the controls only; Call_nPrefixAuto keeps its value until Save(). The prefix can be
// edited only in manual mode.
void CGeneralOptionPage::SetPrefixChoice(bool automatic) {
  Check(FindWindow(kPrefixAuto), automatic);
  Check(FindWindow(kPrefixManual), !automatic);
  if (wxWindow* edit = FindWindow(kPrefix)) edit->Enable(!automatic);
}

void CGeneralOptionPage::Load() {
  // A value out of range goes back to its default alone; the other stored
  // values stay as they are.
  if (options::RepairGeneralOptionSettings()) SaveSettings();
  m_bAutoLaunch = Setup_nAutoLaunchApp;
  m_bAutoConnect = Setup_nAutoConnect;
  m_bStartMini = Setup_nStartMini;
  m_nAllowSleep = Setup_nAllowSleep;
  m_bLock = Setup_nModemLock;
  SetPrefixChoice(Call_nPrefixAuto != 0);
  if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kPrefix)))
    edit->ChangeValue(ToWx(platform::FromBuffer(Call_szPrefixManual, std::size(Call_szPrefixManual))));
}

void CGeneralOptionPage::DoDataExchange(bool save) {
  const std::pair<int, int*> checks[] = {
      {kAutoConnect, &m_bAutoConnect}, {kStartMini, &m_bStartMini}, {kAutoLaunch, &m_bAutoLaunch}, {kLock, &m_bLock}};
  for (auto [id, member] : checks) {
    if (save) *member = Checked(FindWindow(id)) ? 1 : 0;
    else Check(FindWindow(id), *member != 0);
  }
  if (save) {
    // Reading one button of the pair is enough. Any non-zero value selects kSleepSecond and is
    // saved back as 1.
    m_nAllowSleep = Checked(FindWindow(kSleepSecond)) ? 1 : 0;
  } else {
    Check(FindWindow(kSleepFirst), m_nAllowSleep == 0);
    Check(FindWindow(kSleepSecond), m_nAllowSleep != 0);
  }
}

void CGeneralOptionPage::Save() {
  Setup_nAutoLaunchApp = m_bAutoLaunch;
  Setup_nAutoConnect = m_bAutoConnect;
  Setup_nStartMini = m_bStartMini;
  Setup_nAllowSleep = m_nAllowSleep;
  Setup_nModemLock = m_bLock;
  g_bAppLocked = m_bLock != 0;
  Call_nPrefixAuto = Checked(FindWindow(kPrefixAuto)) ? 1 : 0;
  // An empty field leaves the stored manual prefix as it was. The text is stored in automatic mode
  // too, so it is there when manual is chosen again.
  if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kPrefix)); edit && !edit->GetValue().empty())
    platform::CopyToBuffer(Call_szPrefixManual, std::size(Call_szPrefixManual),
                           platform::Utf8ToWide(edit->GetValue().utf8_string()));
  SaveSettings();
}

void CGeneralOptionPage::OnOK() {
  DoDataExchange(true);
  Save();
  UpdateOwnAutostartEntry();
  // If the entry existed at construction (1) and the box is now cleared (0), the entry is deleted;
  // with 1 and 1 it is left alone.
  if (m_bAutoLaunch != m_bAutoLaunchAtStart) {
    const platform::AutostartEntry plugwatch = PlugwatchEntry();
    if (m_bAutoLaunch) {
      if (int e = plugwatch.Write(platform::JoinPath(platform::ProgramFolder(), kPlugwatch))) ShowWriteError(e);
      else UiEnv().MessageBox(LangString(kMsgMachineEntry), wxOK);
    } else if (plugwatch.Exists()) {
      if (plugwatch.Delete() == 0) UiEnv().MessageBox(LangString(kMsgMachineEntry), wxOK);
    }
  }
  UiEnv().MessageBox(LangString(kMsgSaved), wxOK | wxICON_INFORMATION);
  EndModal(1);
  if (m_bLock && m_onLocked) m_onLocked();
}
