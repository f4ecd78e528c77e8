/*
 * Turns button clicks and menu commands into actions through one switch in OnCommand: modal option
 * dialogs, SIM PIN commands, the reset, the account page and the upgrade. Main-window state and
 * operations are reached through m_host, whose members may be empty, so they are tested before
 * use. The upgrade check runs on the calling thread; an accepted download is handed to m_upgrade,
 * which reports back through the view methods. Those that touch windows queue their work with
 * CallAfter, so controls change only on the user-interface thread.
 */
#include "core/windows/OptionsDlg.h"

#include <wx/filedlg.h>
#include <wx/gauge.h>

#include <algorithm>
#include <ctime>

#include "calls/PinStatus.h"
#include "core/atchannel/AtExchange.h"
#include "core/mainwindow/MainWindowLogic.h"
#include "core/mainwindow/OptionsCommands.h"
#include "core/settings/Installation.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/GeneralOptionPage.h"
#include "core/windows/PageSteps.h"
#include "core/windows/PasswordDlg.h"
#include "platform/registry/AutostartEntry.h"
#include "platform/shell/Spawn.h"
#include "ui/LinkTarget.h"

namespace {

// The unblock button is not in this list, because UpdatePukButton sets it from the card's PUK
// state.
constexpr int kPinButtons[] = {options::kPinLockOn, options::kPinLockOff, options::kPinChange};

}  // namespace

// The click event is not skipped, so it ends here even when OnCommand has no case for its id.
COptionsDlg::COptionsDlg(wxWindow* parent, Host host)
    : CTabedDialog(kTemplate, parent), m_host(std::move(host)), m_upgrade(std::make_unique<CUpgradeDownload>(*this)) {
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { OnCommand(e.GetId()); });
}

// A running download is stopped and its thread joined before anything of
// the page goes.
COptionsDlg::~COptionsDlg() { m_upgrade.reset(); }

bool COptionsDlg::OnInitDialog() {
  CTabedDialog::OnInitDialog();
  for (int id : {kProgress, kDownloading})
    if (wxWindow* w = FindWindow(id)) w->Hide();
  // The range matches the clamp in SetProgressPos, so its highest value, 99, fills the bar.
  if (auto* bar = dynamic_cast<wxGauge*>(FindWindow(kProgress))) bar->SetRange(99);
  UpdateCommandStates();
  return true;
}

void COptionsDlg::Enable(int id, bool enable) {
  if (wxWindow* w = FindWindow(id)) w->Enable(enable);
}

void COptionsDlg::UpdateCommandStates(int) {
  // The argument is ignored; the state is read afresh from the host and counts as 0 when the host
  // gives no callback.
  const int hmin = m_host.provisioningState ? m_host.provisioningState() : 0;
  // CommandEnabled may give no answer for an id, and that button then keeps the state it has.
  for (int id : options::kCommandButtons)
    if (auto enable = options::CommandEnabled(hmin, id)) Enable(id, *enable);
}

void COptionsDlg::EnablePinButtons(bool enable) {
  for (int id : kPinButtons) Enable(id, enable);
}

void COptionsDlg::UpdatePukButton() {
  // Without a PIN object the button is turned off.
  Enable(options::kPinUnblock, m_host.pin && m_host.pin->m_nPinState == CPinStatus::kWaitPuk);
}

bool COptionsDlg::SetVoicePrivacy(int n) {
  // Nothing is sent when the port or the dispatcher is missing, and the caller gets the same false
  // as for an answer that did not come in time.
  if (!m_host.port || !m_host.dispatcher) return false;
  // Made when first needed: the page holds nothing of the AT channel before.
  if (!m_exchange) m_exchange = std::make_unique<CAtExchange>(m_host.port, *m_host.dispatcher);
  const bool inCall = m_host.inCall && m_host.inCall();
  const std::string command = (inCall ? "AT+CPRIV=" : "AT$HVPRIV=") + std::to_string(n);
  // Any answer will do: the page only waits for the modem to have it.
  return m_exchange->Run(command, [](CAtExchange::Lines, uint16_t) {}, m_hAnswer.get(), kVoicePrivacyWaitMs) ==
         CAtExchange::kAnswered;
}

// The password is asked only while g_bAppLocked is set. A correct entry clears that flag, so later
// guarded commands pass without a prompt; a cancelled one leaves it set and the command is
// dropped.
bool COptionsDlg::PasswordCheck() {
  if (!g_bAppLocked) return true;
  CPasswordDlg dlg(this);
  dlg.m_bShowNotice = 1;
  if (dlg.DoModal() != 1) return false;
  g_bAppLocked = false;
  return true;
}

void COptionsDlg::OnCommand(int id) {
  wxWindow* parent = this;
  switch (id) {
    case kProfiles:
      if (PasswordCheck()) RunProfileDialog(parent);
      break;
    case kGeneral: {
      // This command asks for the password on every use, whatever g_bAppLocked says, and a correct
      // entry does not clear that flag.
      CPasswordDlg password(this);
      if (password.DoModal() != 1) break;
      CGeneralOptionPage general(this);
      general.m_onLocked = m_host.selectCallPage;
      general.DoModal();
      break;
    }
    case kSmsSettings:
      if (PasswordCheck()) RunSmsSettingDialog(parent);
      break;
    case kCallSettings:
      if (PasswordCheck()) RunCallSettingDialog(parent);
      break;
    case kNetMode: OnNetMode(); break;
    case options::kPinLockOn:
    case options::kPinLockOff:
    case options::kPinChange:
    case options::kPinUnblock: OnPinCommand(id); break;
    case kAccount: OnAccountPage(); break;
    case kUpgrade: OnCheckUpdate(); break;
    case kActivate: RunActivationDialog(parent); break;
    case kReset: OnResetAll(); break;
    case kDiagnostics: RunDiagnosticsDialog(parent); break;
    default: break;
  }
}

void COptionsDlg::OnAccountPage() {
  if (!g_bNetConnected) {
    UiEnv().MessageBox(u"Please connect to internet first!", wxOK);
    return;
  }
  const InstallationSettings installation = ReadInstallation();
  // With no host configured the command ends without a message.
  if (installation.upgradeHost.empty()) return;
  std::string url = "http://" + installation.upgradeHost;
  if (installation.upgradePort != 80) url += ":" + std::to_string(installation.upgradePort);
  // The desktop's opener is the default browser (there is no other to fall
  // back to).
  if (IsWebOrMailAddress(url)) platform::OpenWithDesktop(url + "/myaccount.aspx");
}

void COptionsDlg::OnCheckUpdate() {
  if (!g_bNetConnected) {
    UiEnv().MessageBox(u" please connect to Internet first!", wxOK);
    return;
  }
  // Turned off before the check, which blocks this thread; each outcome below then decides whether
  // the button comes back.
  Enable(kUpgrade, false);
  const InstallationSettings installation = ReadInstallation();
  const upgrade::Server server{installation.upgradeHost, installation.upgradePort, installation.upgradeKeyPath};
  // The program's own version text goes through VersionNumber so that CheckVersion gets a number
  // to compare.
  const int own = upgrade::VersionNumber(CMainWindowLogic::kVersionText);
  switch (upgrade::CheckVersion(server, own)) {
    case upgrade::CheckOutcome::Failed:
      // Nothing is shown; 1282 stays off until the next connection.
      break;
    case upgrade::CheckOutcome::NoMarker:
      UiEnv().MessageBox(u"Do not find the version number!", wxOK);
      Enable(kUpgrade, true);
      break;
    case upgrade::CheckOutcome::Newer:
      // After OK the button stays off, and EnableCheckCommand is the view call that turns it on
      // again. A declined offer turns it on at once.
      if (UiEnv().MessageBox(LangString(35444), wxOK | wxCANCEL | wxICON_QUESTION) == wxOK) m_upgrade->Begin(server);
      else Enable(kUpgrade, true);
      break;
    case upgrade::CheckOutcome::NotNewer:
      UiEnv().MessageBox(LangString(35445), wxOK | wxICON_INFORMATION);
      Enable(kUpgrade, true);
      break;
  }
}

void COptionsDlg::StopDownload() { m_upgrade->StopDownload(); }

// Blocks the calling thread until the dialog has been answered or `stop` is signalled. It must not
// be called on the user-interface thread: that thread has to run the queued dialog, so the wait
// would hold up its own answer.
std::string COptionsDlg::AskSavePath(platform::Event& stop) {
  // The answer outlives this call when the road stops first.
  struct Answer {
    std::string path;
    std::shared_ptr<platform::Event> done = platform::Event::Create(true, false);
  };
  auto answer = std::make_shared<Answer>();
  CallAfter([this, answer] {
    if (m_chooseSavePath) {
      answer->path = m_chooseSavePath();
    } else {
      // No parent, as the download thread's own dialog had none.
      wxFileDialog dlg(nullptr, wxString(), wxString(), "RKT404-Upgrade.exe", "*.exe",
                       wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
      // A cancelled dialog leaves the path empty, so the caller sees the same result as for a
      // stop.
      if (dlg.ShowModal() == wxID_OK) answer->path = dlg.GetPath().utf8_string();
    }
    // Set only after the path is written, since the waiting thread reads it as soon as it wakes.
    answer->done->Set();
  });
  // `done` is first in the list, so kWaitObject0 means an answer; any other result returns an
  // empty path and leaves `answer` to the queued call.
  if (platform::WaitForAny({answer->done.get(), &stop}) != platform::kWaitObject0) return {};
  return answer->path;
}

void COptionsDlg::ShowDownloading(bool shown) {
  CallAfter([this, shown] {
    for (int id : {kDownloading, kProgress})
      if (wxWindow* w = FindWindow(id)) w->Show(shown);
    // Hiding also empties the bar, so the next download does not open with the last one's
    // position.
    if (auto* bar = dynamic_cast<wxGauge*>(FindWindow(kProgress)); bar && !shown) bar->SetValue(0);
  });
}

void COptionsDlg::SetProgressPos(int percent) {
  CallAfter([this, percent] {
    // Values outside the bar's range are clamped: 100 becomes 99 and -5 becomes 0.
    if (auto* bar = dynamic_cast<wxGauge*>(FindWindow(kProgress))) bar->SetValue(std::clamp(percent, 0, 99));
  });
}

void COptionsDlg::EnableCheckCommand() {
  CallAfter([this] { Enable(kUpgrade, true); });
}

void COptionsDlg::ShowMessage(const platform::WString& text) {
  // The text is captured by value, because the caller's string may be gone when the box is shown.
  // The caller does not wait for the user to close it.
  CallAfter([text] { UiEnv().MessageBox(text, wxOK); });
}

bool COptionsDlg::StartProgram(const std::string& path) { return platform::SpawnDetached(path, {}); }

void COptionsDlg::OnNetMode() {
  // Only the all-capital and all-small spellings match; with other text the command does nothing.
  const platform::WString type = platform::FromBuffer(Setup_sz3GType, std::size(Setup_sz3GType));
  if (type == u"WCDMA" || type == u"wcdma") RunNetModeDialog(this);
  else if (type == u"CDMA2000" || type == u"cdma2000") RunCdmaModeDialog(this);
}

void COptionsDlg::OnPinCommand(int command) {
  if (!m_host.pin) return;
  // The buttons are off during the queries and the dialog, so a second PIN command cannot be
  // started from them meanwhile.
  EnablePinButtons(false);
  // The queries decide what follows: an optional message, at most one dialog, and whether the
  // buttons come back.
  const options::PinRoad road = options::RunPinQueries(*m_host.pin, command);
  if (road.message) UiEnv().MessageBox(LangString(static_cast<uint32_t>(road.message)), wxOK);
  int result = 0;
  switch (road.dialog) {
    case options::PinDialog::LockOn: result = RunPinLockDialog(this, *m_host.pin, 0); break;
    case options::PinDialog::LockOff: result = RunPinLockDialog(this, *m_host.pin, 1); break;
    case options::PinDialog::Change: result = RunPinChangeDialog(this, *m_host.pin, 0); break;
    case options::PinDialog::Unblock: result = RunPinChangeDialog(this, *m_host.pin, 1); break;
    case options::PinDialog::None: break;
  }
  // Only a dialog ended with OK refreshes the unblock button from the card's state.
  if (result == 1) UpdatePukButton();
  // When enableButtons is false, the lock and change buttons remain off after this command.
  if (road.enableButtons) EnablePinButtons(true);
}

void COptionsDlg::OnResetAll() {
  if (UiEnv().MessageBox(u"Are you sure to reset all settings to default?", wxYES_NO | wxICON_QUESTION) != wxYES)
    return;
  // The password is asked here even when the application is not locked, and nothing has been
  // changed before it is accepted.
  CPasswordDlg password(this);
  if (password.DoModal() != 1) return;
  options::ResetMessageAndCallSettings();
  // This can hold the reset up for as long as kVoicePrivacyWaitMs; its result is ignored, so a
  // silent modem does not stop the remaining steps.
  SetVoicePrivacy(0);
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 become year 2025, month 1.
  options::ResetSetupAndInternetSettings(ReadInstallation().defaultPassword, today.tm_year + 1900, today.tm_mon + 1,
                                         today.tm_mday);
  // Saved after both groups are reset, so that the stored settings match the ones in memory.
  SaveSettings();
  platform::AutostartEntry(CGeneralOptionPage::kPlugwatch).Delete();
  // The profiles are removed before the connection page reloads; in the other order it would still
  // list them.
  if (m_host.removeDialProfiles) m_host.removeDialProfiles();
  if (m_host.reloadConnectionPage) m_host.reloadConnectionPage();
  UiEnv().MessageBox(u"All settings have been reset to default!", wxOK);
}
