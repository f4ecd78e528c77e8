#pragma once
// The connection page's logic: the profile lists with their built-in
// profiles, the connect command, the dial-up road over the dial-up service
// (entry, APN, dial states, watchdog, time-out, statistics, drop, hang-up),
// the NDIS road's states and clock, the traffic display, the connection log
// records and the usage checks. It runs on the user-interface thread; the
// window (CConnectDlg) forwards its events here and implements IConnectView.
// The modem's answers arrive on the AT parse thread and are posted back.

#include <atomic>
#include <cstdint>
#include <memory>

#include "connection/ConnProfileRecord.h"
#include "connection/ConnectView.h"
#include "connection/LogRecord.h"
#include "platform/ras/Ras.h"
#include "platform/text/WideText.h"
#include "platform/win32/Event.h"

class CAtDispatcher;
class CAtStep;
class CConnProfile;
class CLogData;
class CModemPort;
namespace platform {
class ITimerService;
}

// The usage alert may still fire during this connection.
extern std::atomic<int> g_bUsageAlertArmed;

class CConnectLogic {
 public:
  // Timers of the page.
  static constexpr int kTimerStats = 32, kTimerDialTimeout = 38, kTimerCgdcont = 39,
                       kTimerNdisClock = 63, kTimerWatchdog = 67;
  static constexpr uint32_t kWatchdogMs = 30000, kDialTimeoutMs = 120000, kCgdcontMs = 60000,
                            kGetErrorMs = 5000;
  // Language strings.
  static constexpr int kMsgCallActive = 109, kMsgNoModem = 169, kMsgAlreadyConnected = 307,
                       kMsgPortOpened = 332, kMsgDeviceConnected = 333, kMsgAllDevices = 334,
                       kMsgAuthenticated = 335, kMsgConnected = 336, kMsgDisconnected = 337,
                       kMsgEmptyStore = 398, kMsgConfirmDisconnect = 399, kMsgVolumeAlert = 401,
                       kMsgTimeAlert = 402, kMsgNoApn = 403, kCaptionIdle = 404, kCaptionConnected = 405,
                       kMsgLimitReached = 418, kMsgNoAdapter = 425, kStrNdisProfile = 3417;
  static constexpr const char16_t* kTextConnectError =
      u"Connection error,please reinsert the modem and check the number!";
  static constexpr const char16_t* kTextTimeoutError =
      u"Connection error,please reinsert the modem and check the phone number!";
  static constexpr const char16_t* kBuiltInPostpaid = u"Orvo Talvex Nimb Postpaid";
  static constexpr const char16_t* kBuiltInPrepaid = u"Orvo Talvex Nimb Prepaid";
  static constexpr const char16_t* kBuiltInNumber = u"#777";

  struct Deps {
    IConnectView* view = nullptr;
    platform::ras::IRas* ras = nullptr;
    CConnProfile* dialStore = nullptr;
    CConnProfile* ndisStore = nullptr;
    CLogData* log = nullptr;
    // The AT channel (null: nothing is sent to the modem) and the timer
    // service its steps' time-outs run on.
    CModemPort* port = nullptr;
    CAtDispatcher* dispatcher = nullptr;
    platform::ITimerService* atTimers = nullptr;
  };

  explicit CConnectLogic(Deps deps);
  ~CConnectLogic();
  CConnectLogic(const CConnectLogic&) = delete;
  CConnectLogic& operator=(const CConnectLogic&) = delete;

  // ---- page events ----
  void OnInitDialog();
  void OnShowDialProfiles();
  void OnShowNdisProfiles();
  void OnConnect();
  void OnRasDialEvent(uint32_t state, uint32_t error);
  void OnTimer(int id);
  void OnNdisState(int state);
  // The progress dialog's button 1: hangs up the attempt and closes.
  void OnProgressHangUp();
  void ReloadDialStore(CConnProfile* store) { m_deps.dialStore = store; }
  void HangUp();
  void Dial();
  void ShowUploadVolume(uint32_t packets);
  void ShowDownloadVolume(uint32_t packets);
  // The page is going: pending modem answers are abandoned and waited for.
  void Shutdown();

  // ---- state (tests, the window) ----
  int ConnectionType() const { return m_nConnType; }
  platform::ras::Handle RasHandle() const { return m_hRasConn; }
  const platform::WString& EntryName() const { return m_strEntryName; }
  const platform::WString& StatusText() const { return m_strStatus; }
  const platform::WString& LastApn() const { return m_strLastApn; }
  int NdisAction() const { return m_nNdisAction; }
  bool UsagePasswordConfirmed() const { return m_bUsagePwdConfirmed; }
  bool SkipConfirmation() const { return m_bSkipConfirm; }
  const platform::WString& ModemErrorText() const { return m_strModemError; }

  // The bytes and rate texts of the traffic display (64-bit: a rate of
  // several megabytes a second or 4 GiB of packets do not wrap).
  static platform::WString VolumeText(bool upload, uint64_t bytes);
  static platform::WString RateText(bool upload, uint64_t delta, uint64_t elapsed);

 private:
  // Profile lists.
  void FillList(CConnProfile& store);
  void AddBuiltInDialProfile(const char16_t* name, bool isDefault);
  // Dial-up road.
  bool UsageGate(bool dialUpRoad);
  void EnsureRasEntry(const ConnProfileRecord& profile, const platform::WString& friendlyName);
  void WriteRasEntry(const ConnProfileRecord& profile, const platform::WString& friendlyName, bool create);
  void SendCgdcont(const platform::WString& apn);
  platform::WString QueryModemError();
  void ShowRasError(uint32_t error);
  void DropOnError(uint32_t error);
  void OnStatsTick(const platform::ras::ConnStatus& status);
  void CloseDialLogRecord(const platform::ras::Stats& from);
  void TakeNetworkType();
  void OpenWebPageOnce();
  void ZeroIndicators();
  void SetCaptions(int id);
  // NDIS road.
  void NdisConnectCommand();
  void NdisDisconnectCommand();
  void CloseNdisLogRecord();
  void ShowVolume(bool upload, uint32_t packets);
  // Usage during a connection.
  void CheckUsageDuringRas(uint64_t bytes, uint64_t seconds);
  void CheckUsageDuringNdis(uint64_t seconds);
  void UsageReachedWhileConnected(bool dialUpRoad);
  // Status text to the progress dialog.
  void ShowStatus(const platform::WString& text);
  platform::WString Str(int id) { return m_deps.view->String(id); }

  Deps m_deps;
  IConnectView& m_view;
  platform::WString m_strLastApn;
  int m_nRecordNetType = 0;
  platform::WString m_strStatus;
  platform::WString m_strApn;
  platform::WString m_strModemError;
  // NDIS counters and times.
  uint32_t m_nShownSeconds = 0, m_nRecordSeconds = 0;
  uint64_t m_nBytesSent = 0, m_nBytesReceived = 0, m_nBaseSent = 0, m_nBaseReceived = 0;
  uint64_t m_nPrevUpBytes = 0, m_nPrevDownBytes = 0;
  int64_t m_tLastUp = 0, m_tLastDown = 0;
  // Dial-up statistics: current, previous second, base of the record.
  platform::ras::Stats m_statsCurrent, m_statsPrev, m_statsBase;
  OleDateTime m_dtRecordStart{0.0, kOleDateNull};
  bool m_bSkipConfirm = false;
  platform::ras::Handle m_hRasConn = 0;
  platform::WString m_strEntryName;
  bool m_bUsagePwdConfirmed = false;
  int m_nNdisAction = 2;
  uint8_t m_nTwoSecond = 0;
  int m_nConnType = 1;
  // The page's answers from the modem.
  std::unique_ptr<CAtStep> m_pCgdcontStep;
  std::unique_ptr<CAtStep> m_pErrorStep;
  std::shared_ptr<std::atomic<bool>> m_alive;
};
