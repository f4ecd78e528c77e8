#pragma once
// The options page (template 144): a page of command buttons that open the
// option dialogs, run the SIM PIN commands, reset every setting, and start
// the diagnostics, the account page and the upgrade. What it needs of the
// main window comes through its host, so the page runs in a test window.

#include <functional>
#include <memory>

#include "core/mainwindow/Upgrade.h"
#include "core/windows/TabedDialog.h"
#include "platform/win32/Event.h"

class CAtDispatcher;
class CAtExchange;
class CModemPort;
class CPinStatus;

class COptionsDlg : public CTabedDialog, public IUpgradeView {
 public:
  static constexpr int kTemplate = 144;
  static constexpr int kProgress = 1303, kTabs = 1144, kDownloading = 1289;
  static constexpr int kProfiles = 2900, kGeneral = 1094, kSmsSettings = 1086, kCallSettings = 1089,
                       kNetMode = 1091, kAccount = 1095, kUpgrade = 1282, kActivate = 1096, kReset = 1286,
                       kDiagnostics = 1287;
  static constexpr uint32_t kVoicePrivacyWaitMs = 30000;

  struct Host {
    // The main window's provisioning state m_nHMIN.
    std::function<int()> provisioningState;
    CPinStatus* pin = nullptr;
    CModemPort* port = nullptr;
    CAtDispatcher* dispatcher = nullptr;
    // The call page exists and a call is in progress.
    std::function<bool()> inCall;
    // Every dial-up profile removed; the first connection page reloads
    // (WM_USER+56).
    std::function<void()> removeDialProfiles;
    std::function<void()> reloadConnectionPage;
    // WM_USER+6 to the main window: the call page is selected.
    std::function<void()> selectCallPage;
  };

  COptionsDlg(wxWindow* parent, Host host);
  ~COptionsDlg() override;
  bool OnInitDialog() override;
  bool CanLeavePage() override { return true; }

  void UpdateCommandStates(int unused = 0);
  void EnablePinButtons(bool enable);
  void UpdatePukButton();
  // "AT+CPRIV=n" in a call, else "AT$HVPRIV=n"; true when the answer came
  // within 30 s.
  bool SetVoicePrivacy(int n);
  // Runs a command button's action (also the container's menu commands).
  void OnCommand(int id);

  // The upgrade (1282): the version check on this thread, then the
  // download on a thread of its own.
  void OnCheckUpdate();
  // A dial-up connection ended: a running download stops with a message.
  void StopDownload();
  CUpgradeDownload& Upgrade() { return *m_upgrade; }
  // Where the save dialog's answer comes from (tests); none: the dialog.
  std::function<std::string()> m_chooseSavePath;

  // ---- IUpgradeView (the download thread) ----
  std::string AskSavePath(platform::Event& stop) override;
  void ShowDownloading(bool shown) override;
  void SetProgressPos(int percent) override;
  void EnableCheckCommand() override;
  void ShowMessage(const platform::WString& text) override;
  bool StartProgram(const std::string& path) override;

 private:
  bool PasswordCheck();
  void OnPinCommand(int command);
  void OnResetAll();
  void OnNetMode();
  void OnAccountPage();
  void Enable(int id, bool enable);

  Host m_host;
  std::unique_ptr<CAtExchange> m_exchange;
  std::shared_ptr<platform::Event> m_hAnswer = platform::Event::Create(false, false);
  std::unique_ptr<CUpgradeDownload> m_upgrade;
};
