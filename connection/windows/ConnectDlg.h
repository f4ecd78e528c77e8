#pragma once
// The connection page of the main window's tab container (template 317):
// the profile combo 1238, the connect button 1086, the connection-type
// radios 1229/1230 (shown when the NDIS road is offered) and the APN hint
// 1014. Its logic is CConnectLogic; this window forwards its events there
// and gives it the dialogs, timers and the main window's state.

#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>

#include "connection/ConnectLogic.h"
#include "connection/ConnectView.h"
#include "core/windows/TabedDialog.h"

class CConnProfile;
class CLogData;
class CDialProgressDlg;
class CConnectWaitDlg;
class CModemPort;
class CAtDispatcher;
class wxComboBox;
class wxRadioButton;
namespace platform {
class TimerService;
}

class CConnectDlg : public CTabedDialog, public IConnectView {
 public:
  static constexpr int kTemplate = 317;
  static constexpr int kBtnConnect = 1086, kProfiles = 1238, kRadioNdis = 1229, kRadioDial = 1230,
                       kApnHint = 1014;

  // What the page reaches of the main window and of the application.
  struct Host {
    platform::ras::IRas* ras = nullptr;
    CConnProfile* dialStore = nullptr;
    CConnProfile* ndisStore = nullptr;
    CLogData* log = nullptr;
    CModemPort* port = nullptr;
    CAtDispatcher* dispatcher = nullptr;
    std::function<bool()> operatorKnown;
    std::function<bool()> callInProgress;
    std::function<int()> networkType;
    std::function<void(int indicator, uint32_t value)> postIndicator;  // WM_USER+32
    std::function<void(int id, const platform::WString& text)> setTrafficLabel;
    std::function<void(bool)> setNetConnected;
    std::function<bool()> netConnected;
    std::function<bool(platform::WString& friendlyName)> findModemDevice;
    std::function<void()> openWebPage;
    std::function<void()> stopDownload;
    std::function<void()> enableUpgradeCheck;
    std::function<bool()> ndisAdapterConnected;
    std::function<void(int action, const ConnProfileRecord* profile)> ndisConnect;
    std::function<void()> redrawMain;
    // The program's folder ("NDISErrDebug.log").
    std::string appDir;
  };

  // What tests put in place of the dial-up service and the browser.
  struct Overrides {
    platform::ras::IRas* ras = nullptr;
    std::function<void()> openWebPage;
    std::function<bool(platform::WString& friendlyName)> findModemDevice;
  };
  static Overrides& TestOverrides();

  CConnectDlg(wxWindow* parent, Host host);
  // The NDIS connection page's Connect (set once the page exists).
  void SetNdisConnect(std::function<void(int action, const ConnProfileRecord* profile)> fn) {
    m_host.ndisConnect = std::move(fn);
  }
  ~CConnectDlg() override;

  bool OnInitDialog() override;

  // Operations other windows call.
  void OnConnect() { m_logic->OnConnect(); }
  void OnNdisState(int state) { m_logic->OnNdisState(state); }
  void ShowUploadVolume(uint32_t packets) { m_logic->ShowUploadVolume(packets); }
  void ShowDownloadVolume(uint32_t packets) { m_logic->ShowDownloadVolume(packets); }
  void ReloadDialStore(CConnProfile* store) { m_logic->ReloadDialStore(store); }
  void RefreshDialProfiles() { m_logic->OnShowDialProfiles(); }
  // The network wait is open; with `close` it is closed (by the main
  // window once the operator is known).
  bool SearchWaiting(bool close);
  CConnectLogic& Logic() { return *m_logic; }
  CDialProgressDlg* DialProgress() const { return m_pProgressDlg; }
  CConnectWaitDlg* WaitDialog() const { return m_pWaitDlg; }
  // The wait was closed by the user (no connection follows).
  bool WaitClosedByUser() const { return m_bWaitClosedByUser; }
  bool TimerArmed(int id) const { return m_timers.count(id) != 0; }

  // ---- IConnectView ----
  int MessageBox(const platform::WString& text, Box box) override;
  platform::WString String(int id) override;
  void SetTimer(int id, uint32_t ms) override;
  void KillTimer(int id) override;
  void Post(std::function<void()> fn) override;
  void SetConnectCaption(const platform::WString& text) override;
  void EnableTypeRadios(bool enable) override;
  void EnableApnControl() override;
  void FillProfileList(const std::vector<platform::WString>& names, int selected) override;
  int SelectedProfile() override;
  int ConnectionTypeControl() override;
  void RunDialProgress(const platform::WString& text) override;
  bool DialProgressOpen() override { return m_pProgressDlg != nullptr; }
  void SetDialProgressText(const platform::WString& text) override;
  void CloseDialProgress() override;
  void WaitForNetwork() override;
  bool OperatorKnown() override;
  bool CallInProgress() override;
  bool AppLocked() override;
  bool AskAppPassword(bool notice) override;
  void UnlockApp() override;
  int NetworkType() override;
  void PostIndicator(int indicator, uint32_t value) override;
  void SetTrafficLabel(int id, const platform::WString& text) override;
  void SetNetConnected(bool connected) override;
  bool NetConnected() override;
  bool FindModemDevice(platform::WString& friendlyName) override;
  void OpenWebPage() override;
  void StopDownload() override;
  void EnableUpgradeCheck() override;
  bool NdisAdapterConnected() override;
  void NdisConnect(int action, const ConnProfileRecord* profile) override;
  void ResetNdisErrorLog() override;
  void SaveSettings() override;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;

 private:
  void ShowTypeRadios(bool show);

  Host m_host;
  std::unique_ptr<platform::TimerService> m_atTimers;
  std::unique_ptr<CConnectLogic> m_logic;
  // Window timers on the injectable clock: each arming has a generation, so
  // a tick posted before a kill or a re-arm does nothing.
  std::unique_ptr<platform::TimerService> m_windowTimers;
  std::map<int, uint64_t> m_timers;
  uint64_t m_nTimerGeneration = 0;
  std::shared_ptr<bool> m_alive;
  CDialProgressDlg* m_pProgressDlg = nullptr;
  CConnectWaitDlg* m_pWaitDlg = nullptr;
  bool m_bWaitClosedByUser = false;
  int m_nConnType = 1;
};
