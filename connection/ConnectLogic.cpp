/*
 * Runs the connection page over two roads, dial-up through RAS and NDIS, from filling the profile
 * lists to logging a connection. OnConnect picks the road and the direction, and both roads pass
 * UsageGate. Dial-up then advances through OnRasDialEvent and the page's timers, NDIS through
 * OnNdisState and a one-second clock. These handlers share the RAS handle, the record's start time
 * and the counter bases, so a log record has to be written before they are cleared. Dial events
 * and the modem's APN answer reach the members only through the view's Post, guarded by m_alive,
 * which Shutdown clears.
 */
#include "connection/ConnectLogic.h"

#include <chrono>
#include <mutex>
#include <string>

#include "connection/ConnProfile.h"
#include "connection/LogData.h"
#include "connection/UsageAlert.h"
#include "connection/UsageText.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "core/settings/Settings.h"
#include "messages/AtStep.h"
#include "platform/files/OleDate.h"
#include "platform/win32/Clock.h"

// UsageReachedWhileConnected clears this so that the checks made every second do not raise the
// same alert again. A dial that has started, the NDIS connected state and an NDIS disconnect
// command set it back to 1.
std::atomic<int> g_bUsageAlertArmed{1};

namespace {

using platform::WString;
namespace ras = platform::ras;

// Internal ids of the AT steps' time-outs on the AT timer service.
constexpr uint32_t kAtTimerCgdcont = CConnectLogic::kTimerCgdcont;
constexpr uint32_t kAtTimerGetError = 1067;

// Only these two spellings count; a mixed form such as "Wcdma" gives false. The result decides
// whether Dial insists on an APN and whether a new phone book entry gets its authentication option
// on creation.
bool IsWcdma() {
  const WString type = platform::FromBuffer(Setup_sz3GType, std::size(Setup_sz3GType));
  return type == u"WCDMA" || type == u"wcdma";
}

WString Field(const char16_t* s, size_t cap) { return platform::FromBuffer(s, cap); }

ras::Address Addr(const uint8_t (&a)[4]) { return {a[0], a[1], a[2], a[3]}; }

// Whole seconds of the wall clock, so two calls within one second give a difference of 0 and a
// clock set back gives a negative one. ShowVolume allows for both.
int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(platform::Clock().Now().time_since_epoch()).count();
}

// Log records start at local time, not UTC, because the clock value goes through LocalCalendar
// first. The usage checks during a connection get their current date from here too.
OleDateTime OleNow() {
  OleDateTime t;
  t.m_dt = platform::OleDateFromCalendar(platform::LocalCalendar(
                                             std::chrono::system_clock::to_time_t(platform::Clock().Now())))
               .value_or(0.0);
  t.m_status = kOleDateValid;
  return t;
}

// An APN that could end the command and start another one: quotes, line
// ends and every other control character.
bool ApnSafe(const WString& apn) {
  for (char16_t c : apn)
    if (c < 0x20 || c == 0x7F || c == u'"') return false;
  return true;
}

}  // namespace

// deps.view must not be null, since it is dereferenced at once to bind m_view. The two AT steps
// exist only when port, dispatcher and timer service are all given; without them SendCgdcont and
// QueryModemError return early and the rest of the page still works.
CConnectLogic::CConnectLogic(Deps deps)
    : m_deps(deps), m_view(*deps.view), m_alive(std::make_shared<std::atomic<bool>>(true)) {
  if (m_deps.port && m_deps.dispatcher && m_deps.atTimers) {
    m_pCgdcontStep = std::make_unique<CAtStep>(*m_deps.port, *m_deps.dispatcher, *m_deps.atTimers);
    m_pErrorStep = std::make_unique<CAtStep>(*m_deps.port, *m_deps.dispatcher, *m_deps.atTimers);
  }
}

CConnectLogic::~CConnectLogic() { Shutdown(); }

// The flag goes down first, so that a task already posted to the window finds it false and leaves
// the members alone. Only then are the steps destroyed. A second call does no harm, which matters
// because the destructor calls this again after an explicit Shutdown.
void CConnectLogic::Shutdown() {
  m_alive->store(false);
  // Each step abandons its registration and waits for a running handler.
  m_pCgdcontStep.reset();
  m_pErrorStep.reset();
}

// ---------------------------------------------------------------- profiles

void CConnectLogic::OnInitDialog() { OnShowDialProfiles(); }

// The APN stays empty here, so on a WCDMA setup Dial stops at the missing-APN message until the
// profile is given one. The connection type comes from m_nConnType, which the caller must have
// read from the page beforehand.
void CConnectLogic::AddBuiltInDialProfile(const char16_t* name, bool isDefault) {
  ConnProfileRecord r;
  r.m_nDefault = isDefault ? 1 : 0;
  r.m_nAuthType = Internet_nAuthType;
  platform::CopyToBuffer(r.m_szName, std::size(r.m_szName), name);
  platform::CopyToBuffer(r.m_szNumber, std::size(r.m_szNumber), kBuiltInNumber);
  platform::CopyToBuffer(r.m_szUserName, std::size(r.m_szUserName),
                         Field(Internet_szBuiltInUserName, std::size(Internet_szBuiltInUserName)));
  platform::CopyToBuffer(r.m_szPassword, std::size(r.m_szPassword),
                         Field(Internet_szBuiltInPassword, std::size(Internet_szBuiltInPassword)));
  r.m_nConnType = m_nConnType;
  r.m_nAddrMode = 0;
  m_deps.dialStore->AddProfile(r);
}

void CConnectLogic::OnShowDialProfiles() {
  m_nConnType = m_view.ConnectionTypeControl();
  CConnProfile& store = *m_deps.dialStore;
  // An empty store gets both profiles in one pass: the first call brings the count to 1, which
  // meets the next condition. A store that already holds a single profile, whichever it is, gets
  // the prepaid one added.
  if (store.IsEmpty()) AddBuiltInDialProfile(kBuiltInPostpaid, true);
  if (store.GetCount() == 1) AddBuiltInDialProfile(kBuiltInPrepaid, false);
  FillList(store);
}

void CConnectLogic::OnShowNdisProfiles() {
  m_nConnType = m_view.ConnectionTypeControl();
  CConnProfile& store = *m_deps.ndisStore;
  // Unlike the dial-up list, only one profile is made here, with its name, user, password and APN
  // taken from the settings. For a connection name "Net" and a language string "NDIS" the profile
  // is called "Net NDIS".
  if (store.IsEmpty()) {
    ConnProfileRecord r;
    r.m_nDefault = 1;
    r.m_nAuthType = Internet_nAuthType;
    const WString name = Field(Internet_szDefaultConnName, std::size(Internet_szDefaultConnName)) + u" " +
                         Str(kStrNdisProfile);
    platform::CopyToBuffer(r.m_szName, std::size(r.m_szName), name);
    platform::CopyToBuffer(r.m_szUserName, std::size(r.m_szUserName),
                           Field(Internet_szUserName, std::size(Internet_szUserName)));
    platform::CopyToBuffer(r.m_szPassword, std::size(r.m_szPassword),
                           Field(Internet_szPassword, std::size(Internet_szPassword)));
    platform::CopyToBuffer(r.m_szApn, std::size(r.m_szApn), Field(Internet_szAPN, std::size(Internet_szAPN)));
    r.m_nConnType = m_nConnType;
    store.AddProfile(r);
  }
  FillList(store);
}

void CConnectLogic::FillList(CConnProfile& store) {
  std::vector<WString> names;
  const uint16_t count = store.GetCount();
  ConnProfileRecord r;
  for (uint16_t i = 0; i < count; ++i) {
    store.GetProfile(&r, i);
    names.push_back(Field(r.m_szName, std::size(r.m_szName)));
  }
  // The view needs a valid row or -1. With 3 profiles a default index of 5 becomes 0; with no
  // profiles an index of 0 becomes -1.
  int selected = store.GetDefaultIndex();
  if (selected >= count) selected = count > 0 ? 0 : -1;
  m_view.FillProfileList(names, selected);
}

// ---------------------------------------------------------------- connect

void CConnectLogic::OnConnect() {
  // The checks run in a fixed order: application lock, known operator, voice call, and only then
  // the choice between connecting and disconnecting. A call in progress therefore blocks a
  // disconnect from this command as well.
  if (m_view.AppLocked()) {
    if (!m_view.AskAppPassword(true)) return;
    m_view.UnlockApp();
  }
  if (!m_view.OperatorKnown()) {
    m_view.WaitForNetwork();
    return;
  }
  if (m_view.CallInProgress()) {
    m_view.MessageBox(Str(kMsgCallActive), IConnectView::kBoxOk);
    return;
  }
  m_nConnType = m_view.ConnectionTypeControl();
  if (m_view.NetConnected()) {
    // The road to close is taken from the page's type control, not from the connection itself. The
    // two agree because the connected states of both roads disable the type radios until the
    // connection ends.
    if (m_nConnType == 1)
      HangUp();
    else
      NdisDisconnectCommand();
    return;
  }
  if (m_nConnType == 0) {
    NdisConnectCommand();
    return;
  }
  if (m_deps.dialStore->IsEmpty() &&
      m_view.MessageBox(Str(kMsgEmptyStore), IConnectView::kBoxOkCancelInfo) != IConnectView::kIdOk)
    return;
  Dial();
}

bool CConnectLogic::UsageGate(bool dialUpRoad) {
  // A password confirmed once holds for the whole connection. It is withdrawn when the connection
  // ends, by HangUp, a drop, the disconnected event or NDIS state 2, so the next connect asks
  // again.
  if (m_bUsagePwdConfirmed) return true;
  const UsageLimitSettings s = CurrentUsageLimitSettings();
  // The stored flag is renewed and saved only when the check returns a value; otherwise the
  // earlier one stands. It has to happen before the switch below, which reads the same flag.
  if (auto reached = ReachUsageLimitBeforeConnect(s, m_bUsagePwdConfirmed, *m_deps.log)) {
    Internet_nReachUsageLimit = *reached;
    m_view.SaveSettings();
  }
  switch (UsageGateAtConnect(s, Internet_nReachUsageLimit == 1, dialUpRoad)) {
    case UsageGate::Proceed:
      return true;
    case UsageGate::Refuse:
      m_view.MessageBox(Str(kMsgLimitReached), IConnectView::kBoxOk);
      return false;
    case UsageGate::AskPassword:
      if (!m_view.AskAppPassword(false)) return false;
      m_bUsagePwdConfirmed = true;
      return true;
  }
  return false;
}

void CConnectLogic::Dial() {
  if (!UsageGate(true)) return;
  const int selected = m_view.SelectedProfile();
  if (selected < 0 || selected >= m_deps.dialStore->GetCount()) return;
  WString friendlyName;
  if (!m_view.FindModemDevice(friendlyName)) {
    m_view.MessageBox(Str(kMsgNoModem), IConnectView::kBoxOk);
    return;
  }
  m_statsCurrent = {};
  // A handle left from an earlier dial may still be connected. The page is then brought back in
  // step with it, statistics timer included, and no second dial is started.
  if (m_hRasConn) {
    ras::ConnStatus status;
    if (m_deps.ras->GetConnectStatus(m_hRasConn, status) == 0 && status.state == ras::kStateConnected) {
      m_view.SetNetConnected(true);
      m_view.SetTimer(kTimerStats, 1000);
      m_view.MessageBox(m_strEntryName + Str(kMsgAlreadyConnected), IConnectView::kBoxOk);
      return;
    }
  }
  m_nConnType = m_view.ConnectionTypeControl();
  m_deps.dialStore->Open();
  // The index was checked before the store was opened, so it is checked again against the count as
  // it is now; GetProfile must not be given an index beyond the end.
  if (selected >= m_deps.dialStore->GetCount()) return;
  ConnProfileRecord profile;
  m_deps.dialStore->GetProfile(&profile, static_cast<uint16_t>(selected));
  m_strApn = Field(profile.m_szApn, std::size(profile.m_szApn));
  if (IsWcdma()) {
    if (m_strApn.empty()) {
      m_view.EnableApnControl();
      m_view.MessageBox(Str(kMsgNoApn), IConnectView::kBoxInfo);
      return;
    }
    // m_strLastApn changes only after the modem's OK, so an APN that failed or was never answered
    // is sent again at the next dial. Dialling does not wait for the answer.
    if (m_strApn != m_strLastApn) SendCgdcont(m_strApn);
  }
  m_strEntryName = Field(profile.m_szName, std::size(profile.m_szName));
  EnsureRasEntry(profile, friendlyName);

  ras::DialParams params;
  params.entryName = m_strEntryName;
  // EnsureRasEntry has just written these values, so reading them back supplies the number and
  // user name. A failure is only shown: the entry name is put back and the dial goes on, with the
  // password set from the profile in either case.
  if (const uint32_t err = m_deps.ras->GetEntryDialParams(params); err != 0) {
    m_view.MessageBox(platform::WFormat("%u", err), IConnectView::kBoxOk);
    params.entryName = m_strEntryName;
  }
  m_statsPrev = {};
  m_statsBase = {};
  // Until the connected state sets a start time the record counts as not begun, and a disconnected
  // event then writes no log entry for the failed attempt.
  m_dtRecordStart = OleDateTime{0.0, kOleDateNull};
  params.password = Field(profile.m_szPassword, std::size(profile.m_szPassword));
  m_hRasConn = 0;

  std::weak_ptr<std::atomic<bool>> alive = m_alive;
  IConnectView* view = &m_view;
  ras::Handle handle = 0;
  // The callback may come on a thread of the dial-up service, so it touches no member: it uses its
  // own copy of the view pointer and only posts. The alive flag is tested twice, as the page may
  // shut down between the posting and the running of the task.
  const uint32_t err = m_deps.ras->Dial(
      params,
      [this, alive, view](uint32_t state, uint32_t error) {
        auto a = alive.lock();
        if (!a || !*a) return;
        view->Post([this, alive, state, error] {
          auto a2 = alive.lock();
          if (a2 && *a2) OnRasDialEvent(state, error);
        });
      },
      handle);
  if (err != 0) {
    ShowRasError(err);
    return;
  }
  // The handle and the time-out are set only after a successful start, so a refused dial leaves no
  // handle to hang up and no timer running. The shorter watchdog starts later, with the open-port
  // event.
  m_hRasConn = handle;
  m_view.SetTimer(kTimerDialTimeout, kDialTimeoutMs);
  m_nTwoSecond = 0;
  m_bSkipConfirm = false;
  g_bUsageAlertArmed = 1;
  m_strStatus.clear();
  if (!m_view.DialProgressOpen()) m_view.RunDialProgress(m_strStatus);
}

void CConnectLogic::EnsureRasEntry(const ConnProfileRecord& profile, const WString& friendlyName) {
  std::vector<WString> names;
  if (m_deps.ras->EnumEntries(names) != 0) return;  // the phone book stays as it is
  const WString name = Field(profile.m_szName, std::size(profile.m_szName));
  bool found = false;
  for (const WString& n : names) found = found || n == name;
  // A new entry is written twice. The first pass creates it from the settings alone, and the
  // second reads it back and updates it, which also adds the CHAP or PAP option that the first
  // leaves out when the network is not WCDMA.
  if (!found) WriteRasEntry(profile, friendlyName, true);
  WriteRasEntry(profile, friendlyName, false);
}

void CConnectLogic::WriteRasEntry(const ConnProfileRecord& profile, const WString& friendlyName, bool create) {
  const WString name = Field(profile.m_szName, std::size(profile.m_szName));
  ras::Entry e;
  if (!create) m_deps.ras->GetEntryProperties(name, e);
  e.name = name;
  e.localPhoneNumber = Field(profile.m_szNumber, std::size(profile.m_szNumber));
  e.deviceName = friendlyName;
  e.deviceType = Field(Internet_szDeviceType, std::size(Internet_szDeviceType));
  e.framingProtocol = static_cast<uint32_t>(Internet_dwFramingProtocol);
  // The options are assigned afresh, not merged with those read back, so a profile changed from
  // PAP to CHAP, or from fixed to automatic addresses, does not keep the old bits. The additions
  // below must stay after this line.
  e.options = static_cast<uint32_t>(Internet_dwfOptions);
  if (profile.m_nAddrMode == 1) e.options |= ras::kOptSpecificIpAddr | ras::kOptSpecificNameServers;
  if (!create || IsWcdma()) {
    if (profile.m_nAuthType == PROFILE_AUTH_CHAP) e.options |= ras::kOptRequireChap;
    if (profile.m_nAuthType == PROFILE_AUTH_PAP) e.options |= ras::kOptRequirePap;
  }
  e.countryId = static_cast<uint32_t>(Internet_dwCountryID);
  e.countryCode = static_cast<uint32_t>(Internet_dwCountryCode);
  e.netProtocols = static_cast<uint32_t>(Internet_dwfNetProtocols);
  if (profile.m_nAddrMode == 1) {
    e.ipAddr = Addr(profile.m_IpAddr);
    e.dnsAddr = Addr(profile.m_DnsAddr);
    e.dnsAltAddr = Addr(profile.m_DnsAltAddr);
    e.winsAddr = Addr(profile.m_WinsAddr);
    e.winsAltAddr = Addr(profile.m_WinsAltAddr);
  }
  e.type = static_cast<uint32_t>(Internet_dwType);
  e.subEntries = static_cast<uint32_t>(Internet_dwSubEntries);
  e.encryptionType = static_cast<uint32_t>(Internet_dwEncryptionType);
  m_deps.ras->SetEntryProperties(e);

  ras::DialParams p;
  if (create) {
    p.subEntry = static_cast<uint32_t>(Internet_dwSubEntry);
  } else {
    // Existing parameters are read first so that fields not set below survive the update. The name
    // is needed for the lookup and is set again afterwards, as the call fills the same structure.
    p.entryName = name;
    m_deps.ras->GetEntryDialParams(p);
  }
  p.entryName = name;
  p.phoneNumber = e.localPhoneNumber;
  p.userName = Field(profile.m_szUserName, std::size(profile.m_szUserName));
  p.password = Field(profile.m_szPassword, std::size(profile.m_szPassword));
  m_deps.ras->SetEntryDialParams(p);
}

void CConnectLogic::SendCgdcont(const WString& apn) {
  if (!m_pCgdcontStep || !ApnSafe(apn)) return;  // not sent: the next dial tries again
  // The APN goes between quotes unescaped, which is why ApnSafe must have passed it. For
  // "internet" the command is AT+CGDCONT=1,"IP","internet" followed by a carriage return.
  const std::string command = "AT+CGDCONT=1,\"IP\",\"" + platform::WideToAnsi(apn) + "\"\r";
  std::weak_ptr<std::atomic<bool>> alive = m_alive;
  IConnectView* view = &m_view;
  // The APN counts as written only once the modem said OK; the answer comes
  // on the parse thread and is handed to the user-interface thread.
  m_pCgdcontStep->Start(
      command, kAtTimerCgdcont, kCgdcontMs,
      [this, alive, view, apn](const CAtStep::Lines& lines) {
        if (lines.empty() || lines.back() != "OK") return;
        auto a = alive.lock();
        if (!a || !*a) return;
        view->Post([this, alive, apn] {
          auto a2 = alive.lock();
          if (a2 && *a2) m_strLastApn = apn;
        });
      },
      {});
}

WString CConnectLogic::QueryModemError() {
  // An earlier query's text is never shown as this one's.
  m_strModemError.clear();
  if (!m_pErrorStep) return m_strModemError;
  struct Answer {
    std::mutex m;
    std::string text;
    bool answered = false;
  };
  // The answer and the event are shared with the handlers, not kept on the stack, so a handler
  // that runs late still has valid objects to write to.
  auto answer = std::make_shared<Answer>();
  auto done = std::make_shared<platform::Event>(false, false);
  const bool sent = m_pErrorStep->Start(
      "AT+GETERROR?\r", kAtTimerGetError, kGetErrorMs,
      [answer, done](const CAtStep::Lines& lines) {
        std::string text;
        const std::string first = lines.empty() ? std::string() : lines.front();
        const bool cme = first.size() >= 11 && platform::EqualsNoCase(std::string_view(first).substr(0, 11),
                                                                      "+CME ERROR:");
        // Only the text after the first colon is kept: "+GETERROR: NO CARRIER" gives " NO
        // CARRIER". A CME error, or a line without a colon, gives an empty text, which the
        // watchdog replaces with its general message.
        if (!cme) {
          const size_t colon = first.find(':');
          if (colon != std::string::npos) text = first.substr(colon + 1);
        }
        {
          std::lock_guard<std::mutex> lock(answer->m);
          answer->text = text;
          answer->answered = true;
        }
        done->Set();
      },
      [done] { done->Set(); });
  if (!sent) return m_strModemError;
  // The calling thread blocks here. The wait is 6000 ms against the step's own 5000 ms, so that
  // the step's time-out normally ends it first; Cancel then withdraws the step before the answer
  // is read under its lock.
  done->Wait(kGetErrorMs + 1000);
  m_pErrorStep->Cancel();
  std::lock_guard<std::mutex> lock(answer->m);
  if (answer->answered) m_strModemError = UsageTextSanitised(platform::AnsiToWide(answer->text));
  return m_strModemError;
}

void CConnectLogic::ShowRasError(uint32_t error) {
  if (error == 0) {
    m_view.MessageBox(kTextConnectError, IConnectView::kBoxOk);
    return;
  }
  m_view.MessageBox(m_deps.ras->ErrorString(error) + platform::WFormat(" Error Code=%u", error),
                    IConnectView::kBoxOk);
}

void CConnectLogic::DropOnError(uint32_t error) {
  m_view.CloseDialProgress();
  // The handle is hung up and then cleared, and the page reset, before the error box appears. A
  // timer that fires while the box is open thus finds no connection and does not report the same
  // error again.
  if (m_hRasConn) m_deps.ras->HangUp(m_hRasConn);
  m_hRasConn = 0;
  m_view.SetNetConnected(false);
  m_strEntryName.clear();
  m_view.KillTimer(kTimerWatchdog);
  ShowRasError(error);
}

void CConnectLogic::ShowStatus(const WString& text) {
  // The text is kept even when no progress dialog is open, because OnNdisState sets it first and
  // then opens the dialog with it.
  m_strStatus = text;
  if (m_view.DialProgressOpen()) m_view.SetDialProgressText(text);
}

void CConnectLogic::SetCaptions(int id) { m_view.SetConnectCaption(Str(id)); }

void CConnectLogic::OnRasDialEvent(uint32_t state, uint32_t /*error*/) {
  switch (state) {
    case ras::kStateOpenPort:
      m_view.SetTimer(kTimerWatchdog, kWatchdogMs);
      break;
    case ras::kStatePortOpened:
      ShowStatus(Str(kMsgPortOpened));
      break;
    case ras::kStateDeviceConnected:
      ShowStatus(Str(kMsgDeviceConnected));
      m_view.EnableTypeRadios(true);
      break;
    case ras::kStateAllDevicesConnected:
      ShowStatus(Str(kMsgAllDevices));
      break;
    case ras::kStateAuthenticate: {
      // The event's own error argument is not used; the service is asked for the state of the
      // connection, and only a non-zero error there drops it.
      ras::ConnStatus status;
      if (m_hRasConn && m_deps.ras->GetConnectStatus(m_hRasConn, status) == 0 && status.error != 0)
        DropOnError(status.error);
      break;
    }
    case ras::kStateAuthenticated:
      ShowStatus(Str(kMsgAuthenticated));
      break;
    case ras::kStateConnected:
      if (!m_hRasConn) break;  // an attempt that was given up
      ShowStatus(Str(kMsgConnected));
      m_view.KillTimer(kTimerWatchdog);
      // The start time marks the log record as begun. The base stays at zero because the first
      // record counts from the start of the connection; only a later change of network type moves
      // it.
      m_dtRecordStart = OleNow();
      m_view.SetNetConnected(true);
      m_view.EnableTypeRadios(false);
      m_view.SetTimer(kTimerStats, 1000);
      m_view.CloseDialProgress();
      SetCaptions(kCaptionConnected);
      m_view.EnableUpgradeCheck();
      m_view.OpenWebPage();
      TakeNetworkType();
      m_statsBase = {};
      break;
    // HangUp and the drop in OnStatsTick clear the handle after logging, so a disconnected event
    // that arrives after them fails the test below and adds no second record.
    case ras::kStateDisconnected:
      // A connection that ends here keeps its record: the bytes and time up
      // to the last second it was seen.
      if (m_view.NetConnected() && m_hRasConn && m_dtRecordStart.m_status == kOleDateValid)
        CloseDialLogRecord(m_statsPrev);
      SetCaptions(kCaptionIdle);
      ShowStatus(Str(kMsgDisconnected));
      m_view.KillTimer(kTimerStats);
      m_view.KillTimer(kTimerDialTimeout);
      m_view.KillTimer(kTimerWatchdog);
      m_view.SetNetConnected(false);
      m_view.EnableTypeRadios(true);
      m_strEntryName.clear();
      m_hRasConn = 0;
      m_dtRecordStart = OleDateTime{0.0, kOleDateNull};
      m_bUsagePwdConfirmed = false;
      m_view.CloseDialProgress();
      ZeroIndicators();
      break;
    default:
      break;
  }
}

void CConnectLogic::OnProgressHangUp() {
  if (m_hRasConn) m_deps.ras->HangUp(m_hRasConn);
  // With the handle cleared, a connected event still waiting in the queue is ignored by
  // OnRasDialEvent, so the page does not turn to connected after the user gave up.
  m_hRasConn = 0;
  m_view.KillTimer(kTimerStats);
  m_view.KillTimer(kTimerDialTimeout);
  m_view.KillTimer(kTimerWatchdog);
}

void CConnectLogic::OnTimer(int id) {
  ras::ConnStatus status;
  // Every timer of the page looks at the connection first, so an error is noticed on whichever
  // tick comes next. DropOnError clears the handle, so the cases below then see no connection and
  // an empty status.
  if (m_hRasConn) {
    if (m_deps.ras->GetConnectStatus(m_hRasConn, status) != 0) status = {};
    if (status.error != 0) {
      DropOnError(status.error);
      status = {};
    }
  }
  switch (id) {
    case kTimerWatchdog: {
      m_view.KillTimer(kTimerDialTimeout);
      m_view.KillTimer(kTimerWatchdog);
      m_view.SetNetConnected(false);
      m_strEntryName.clear();
      m_view.CloseDialProgress();
      if (!m_hRasConn) break;
      ras::ConnStatus again;
      // The error must be read before the hang-up, while the handle still names a connection. If
      // there is none, the modem itself is asked for a reason.
      m_deps.ras->GetConnectStatus(m_hRasConn, again);
      m_deps.ras->HangUp(m_hRasConn);
      m_hRasConn = 0;
      if (again.error != 0) {
        ShowRasError(again.error);
        break;
      }
      WString text = QueryModemError();
      // "SUCCESS" is no reason, and an empty text says nothing.
      if (text.empty() || text.find(u"SUCCESS") != WString::npos) text = kTextConnectError;
      m_view.MessageBox(text, IConnectView::kBoxOk);
      break;
    }
    case kTimerDialTimeout:
      // The connected event does not stop this timer, so it also fires 120 seconds into a good
      // connection and then merely confirms the state. It kills itself below and so acts once per
      // dial.
      if (status.state == ras::kStateConnected && m_hRasConn) {
        m_view.SetNetConnected(true);
      } else {
        ShowStatus(kTextTimeoutError);
      }
      m_view.KillTimer(kTimerDialTimeout);
      m_view.CloseDialProgress();
      break;
    case kTimerStats:
      OnStatsTick(status);
      break;
    case kTimerNdisClock:
      ++m_nShownSeconds;
      ++m_nRecordSeconds;
      if (m_nRecordSeconds != 0) {
        // A change between types 1 and 2 closes the record and sets the seconds back to 0. The
        // usage check that follows then counts only what the new record holds, as the closed part
        // is already in the log.
        const int now = m_view.NetworkType();
        if ((m_nRecordNetType == 1 && now == 2) || (m_nRecordNetType == 2 && now == 1)) CloseNdisLogRecord();
      }
      CheckUsageDuringNdis(m_nRecordSeconds);
      break;
    default:
      break;
  }
}

void CConnectLogic::OnStatsTick(const ras::ConnStatus& status) {
  if (m_hRasConn && status.state == ras::kStateConnected) {
    m_deps.ras->GetConnectionStatistics(m_hRasConn, m_statsCurrent);
    const int now = m_view.NetworkType();
    // Only a change between types 1 and 2 splits the record; a passing 0 or another value does
    // not. Setting the base to the current counters starts the new record at zero while the
    // service's own counters run on.
    if ((m_nRecordNetType == 1 && now == 2) || (m_nRecordNetType == 2 && now == 1)) {
      CloseDialLogRecord(m_statsCurrent);
      m_nRecordNetType = now;
      m_dtRecordStart = OleNow();
      m_statsBase = m_statsCurrent;
    }
    if (m_statsCurrent.connectDuration != 0) {
      // Kilobits sent since the previous tick: 128000 bytes give 128000 * 8 / 1024 = 1000. The
      // 8ull makes the product 64 bits wide, and counters that went back give 0 instead of a huge
      // difference.
      const uint32_t txRate = m_statsCurrent.bytesXmited > m_statsPrev.bytesXmited
                                  ? (m_statsCurrent.bytesXmited - m_statsPrev.bytesXmited) * 8ull / 1024
                                  : 0;
      const uint32_t rxRate = m_statsCurrent.bytesRcved > m_statsPrev.bytesRcved
                                  ? (m_statsCurrent.bytesRcved - m_statsPrev.bytesRcved) * 8ull / 1024
                                  : 0;
      // The indicators are refreshed on every second tick only, yet the rates cover just the last
      // tick, since the previous counters move on each time. A rate of 0 is not posted.
      if (++m_nTwoSecond >= 2) {
        m_nTwoSecond = 0;
        m_view.PostIndicator(13, m_statsCurrent.bytesXmited);
        m_view.PostIndicator(14, m_statsCurrent.bytesRcved);
        if (txRate) m_view.PostIndicator(11, txRate);
        if (rxRate) m_view.PostIndicator(12, rxRate);
      }
      m_statsPrev.connectDuration = m_statsCurrent.connectDuration;
      m_statsPrev.bps = m_statsCurrent.bps;
      m_statsPrev.bytesRcved = m_statsCurrent.bytesRcved;
      m_statsPrev.bytesXmited = m_statsCurrent.bytesXmited;
      const uint64_t bytes = uint64_t{m_statsCurrent.bytesRcved - m_statsBase.bytesRcved} +
                             uint64_t{m_statsCurrent.bytesXmited - m_statsBase.bytesXmited};
      CheckUsageDuringRas(bytes, (m_statsCurrent.connectDuration - m_statsBase.connectDuration) / 1000);
    } else {
      ZeroIndicators();
    }
    return;
  }
  if (!m_view.NetConnected() || !m_hRasConn) return;
  // The connection dropped.
  CloseDialLogRecord(m_statsPrev);
  m_hRasConn = 0;
  m_view.SetNetConnected(false);
  m_view.StopDownload();
  m_view.EnableTypeRadios(true);
  m_statsBase = {};
  m_dtRecordStart = OleDateTime{0.0, kOleDateNull};
  m_view.KillTimer(kTimerStats);
  m_view.KillTimer(kTimerDialTimeout);
  SetCaptions(kCaptionIdle);
  m_bUsagePwdConfirmed = false;
  m_strStatus.clear();
  ZeroIndicators();
}

void CConnectLogic::CloseDialLogRecord(const ras::Stats& from) {
  LogRecord r;
  r.m_nNetType = m_nRecordNetType;
  r.m_dtStart = m_dtRecordStart;
  // The service counts milliseconds and the log seconds: a duration of 125400 with a base of 60000
  // gives 65. The base is not moved here; a caller that carries on with a new record must do it.
  r.m_dwDuration = (from.connectDuration - m_statsBase.connectDuration) / 1000;
  r.m_dwReceived = from.bytesRcved - m_statsBase.bytesRcved;
  r.m_dwSent = from.bytesXmited - m_statsBase.bytesXmited;
  m_deps.log->Add(r);
}

void CConnectLogic::TakeNetworkType() {
  // The type may not be known right after connecting, so it is read up to ten times with nine
  // pauses of 150 ms, which blocks the caller for 1350 ms at most. If it stays 0, the former
  // record type is kept.
  for (int i = 0; i < 10; ++i) {
    if (i) platform::Sleep(150);
    if (const int type = m_view.NetworkType(); type != 0) {
      m_nRecordNetType = type;
      return;
    }
  }
}

void CConnectLogic::ZeroIndicators() {
  for (int code : {13, 14, 11, 12}) m_view.PostIndicator(code, 0);
}

void CConnectLogic::HangUp() {
  if (!m_bSkipConfirm &&
      m_view.MessageBox(Str(kMsgConfirmDisconnect), IConnectView::kBoxYesNoQuestion) != IConnectView::kIdYes)
    return;
  if (m_view.NetConnected()) {
    if (!m_hRasConn) return;
    // The record uses the counters of the last statistics tick and must be written before the
    // fields below are reset. A connected page without a RAS handle returns above with nothing
    // changed.
    CloseDialLogRecord(m_statsPrev);
    m_deps.ras->HangUp(m_hRasConn);
    m_hRasConn = 0;
    m_view.KillTimer(kTimerStats);
    m_view.KillTimer(kTimerDialTimeout);
    m_view.SetNetConnected(false);
    m_view.StopDownload();
    m_view.EnableTypeRadios(true);
    m_strStatus.clear();
  } else {
    if (m_hRasConn) m_deps.ras->HangUp(m_hRasConn);
    m_hRasConn = 0;
    m_view.SetNetConnected(false);
    m_view.StopDownload();
    m_strStatus.clear();
  }
  m_dtRecordStart = OleDateTime{0.0, kOleDateNull};
  m_bUsagePwdConfirmed = false;
  m_strEntryName.clear();
  ZeroIndicators();
  SetCaptions(kCaptionIdle);
}

// ---------------------------------------------------------------- NDIS road

void CConnectLogic::NdisConnectCommand() {
  m_view.ResetNdisErrorLog();
  if (!m_view.NdisAdapterConnected()) {
    m_view.MessageBox(Str(kMsgNoAdapter), IConnectView::kBoxOk);
    return;
  }
  if (!UsageGate(false)) return;
  const int selected = m_view.SelectedProfile();
  if (selected < 0 || selected >= m_deps.ndisStore->GetCount()) return;
  ConnProfileRecord copy;
  m_deps.ndisStore->GetProfile(&copy, static_cast<uint16_t>(selected));
  m_strEntryName = Field(copy.m_szName, std::size(copy.m_szName));
  // The profile is passed only in state 2, the idle one; in other states the view gets null. The
  // copy ends with this method, so the view must not keep the pointer.
  m_view.NdisConnect(m_nNdisAction, m_nNdisAction == 2 ? &copy : nullptr);
}

void CConnectLogic::NdisDisconnectCommand() {
  if (!m_bSkipConfirm &&
      m_view.MessageBox(Str(kMsgConfirmDisconnect), IConnectView::kBoxYesNoQuestion) != IConnectView::kIdYes)
    return;
  m_view.NdisConnect(m_nNdisAction, nullptr);
  // The flag lets one disconnect pass without a question after a usage alert. It is cleared here
  // because the NDIS road never runs Dial, which clears it for dial-up.
  m_bSkipConfirm = false;
  g_bUsageAlertArmed = 1;
}

void CConnectLogic::OnNdisState(int state) {
  // The latest state is also the action handed to NdisConnect next time, so it is stored before
  // anything else.
  m_nNdisAction = state;
  switch (state) {
    case 0: {
      SetCaptions(kCaptionConnected);
      ShowStatus(Str(kMsgConnected));
      m_view.CloseDialProgress();
      m_view.EnableTypeRadios(false);
      m_view.SetNetConnected(true);
      g_bUsageAlertArmed = 1;
      m_dtRecordStart = OleNow();
      // Both traffic clocks start at the moment of connection; from their initial 0 the first rate
      // would be spread over all the seconds since the epoch.
      m_tLastUp = m_tLastDown = NowSeconds();
      m_view.SetTimer(kTimerNdisClock, 1000);
      TakeNetworkType();
      break;
    }
    case 1:
      ShowStatus(Str(kMsgPortOpened));
      if (!m_view.DialProgressOpen()) m_view.RunDialProgress(m_strStatus);
      break;
    case 2:
      SetCaptions(kCaptionIdle);
      m_view.EnableTypeRadios(true);
      m_view.SetNetConnected(false);
      m_bUsagePwdConfirmed = false;
      // The last record needs the counters, bases and seconds that are zeroed just below, so this
      // order must be kept. A connection that ends before its record has a full second leaves no
      // entry.
      if (m_nRecordSeconds != 0) CloseNdisLogRecord();
      m_view.KillTimer(kTimerNdisClock);
      m_nShownSeconds = m_nRecordSeconds = 0;
      m_nBytesSent = m_nBytesReceived = m_nBaseSent = m_nBaseReceived = 0;
      m_nPrevUpBytes = m_nPrevDownBytes = 0;
      m_strStatus.clear();
      m_strEntryName.clear();
      m_view.CloseDialProgress();
      break;
    default:
      break;
  }
}

void CConnectLogic::CloseNdisLogRecord() {
  LogRecord r;
  r.m_nNetType = m_nRecordNetType;
  r.m_dtStart = m_dtRecordStart;
  r.m_dwDuration = m_nRecordSeconds;
  // The log's fields are 32 bits wide.
  r.m_dwReceived = static_cast<uint32_t>(m_nBytesReceived - m_nBaseReceived);
  r.m_dwSent = static_cast<uint32_t>(m_nBytesSent - m_nBaseSent);
  m_deps.log->Add(r);
  // The next record begins at once, with the bases moved to the present totals. With 5000 bytes
  // sent and a base of 2000 the record gets 3000, and the new base is 5000.
  m_dtRecordStart = OleNow();
  m_nRecordSeconds = 0;
  m_nRecordNetType = m_view.NetworkType();
  m_nBaseSent = m_nBytesSent;
  m_nBaseReceived = m_nBytesReceived;
}

void CConnectLogic::ShowUploadVolume(uint32_t packets) { ShowVolume(true, packets); }
void CConnectLogic::ShowDownloadVolume(uint32_t packets) { ShowVolume(false, packets); }

WString CConnectLogic::VolumeText(bool upload, uint64_t bytes) {
  return platform::WFormat(upload ? "UP: %.3f Mbytes" : "DW: %.3f Mbytes", static_cast<double>(bytes) / 1048576.0);
}

WString CConnectLogic::RateText(bool upload, uint64_t delta, uint64_t elapsed) {
  // Multiplying by 1024 before the division keeps fractions that whole numbers would lose. An
  // upload of 2048 bytes in 1 second gives 2097152, shown as "2.000 kbytes"; an elapsed time of 0
  // gives 0.
  const uint64_t r = elapsed ? delta * 1024 / elapsed : 0;
  return platform::WFormat(upload ? "%.3f kbytes" : "%.3f kbps", static_cast<double>(r) / 1048576.0);
}

void CConnectLogic::ShowVolume(bool upload, uint32_t packets) {
  // A packet counts as 64 bytes, so 16384 packets show as "UP: 1.000 Mbytes". The widening comes
  // before the product, which would otherwise wrap at 67108864 packets.
  const uint64_t bytes = uint64_t{packets} * 64;
  uint64_t& prev = upload ? m_nPrevUpBytes : m_nPrevDownBytes;
  int64_t& last = upload ? m_tLastUp : m_tLastDown;
  (upload ? m_nBytesSent : m_nBytesReceived) = bytes;
  const uint64_t delta = bytes >= prev ? bytes - prev : 0;
  const int64_t now = NowSeconds();
  const int64_t elapsed = now - last;
  // A second call within the same second, or one after the clock was set back, leaves the labels
  // as they are.
  if (elapsed > 0) {
    m_view.SetTrafficLabel(upload ? 1209 : 1210, VolumeText(upload, bytes));
    m_view.SetTrafficLabel(upload ? 1207 : 1208, RateText(upload, delta, static_cast<uint64_t>(elapsed)));
  }
  prev = bytes;
  last = now;
}

// ---------------------------------------------------------------- usage

void CConnectLogic::CheckUsageDuringRas(uint64_t bytes, uint64_t seconds) {
  const UsageLimitSettings s = CurrentUsageLimitSettings();
  if (UsageReachedDuringConnection(s, m_bUsagePwdConfirmed, g_bUsageAlertArmed != 0, true, OleNow().m_dt,
                                   *m_deps.log, bytes, seconds))
    UsageReachedWhileConnected(true);
}

void CConnectLogic::CheckUsageDuringNdis(uint64_t seconds) {
  const UsageLimitSettings s = CurrentUsageLimitSettings();
  // Only the bytes of the open record are counted; earlier ones are in the log, which is passed
  // along with them.
  const uint64_t bytes = (m_nBytesSent - m_nBaseSent) + (m_nBytesReceived - m_nBaseReceived);
  if (UsageReachedDuringConnection(s, m_bUsagePwdConfirmed, g_bUsageAlertArmed != 0, false, OleNow().m_dt,
                                   *m_deps.log, bytes, seconds))
    UsageReachedWhileConnected(false);
}

void CConnectLogic::UsageReachedWhileConnected(bool dialUpRoad) {
  const UsageLimitSettings s = CurrentUsageLimitSettings();
  // Both flags are set before any box opens, so a tick arriving meanwhile finds the alert
  // disarmed, and the HangUp below does not ask a second time. After a "no" the alert stays off
  // until the flag is armed again.
  g_bUsageAlertArmed = 0;
  m_bSkipConfirm = true;
  bool end = s.disconnEnable != 0;
  if (end) {
    // The flag is saved so that UsageGate finds the limit reached at the next connect, even after
    // a restart of the program.
    Internet_nReachUsageLimit = 1;
    m_view.SaveSettings();
  } else {
    const WString text = UsageAlertText(s, Str(kMsgVolumeAlert), Str(kMsgTimeAlert)) + Str(kMsgConfirmDisconnect);
    end = m_view.MessageBox(text, IConnectView::kBoxYesNoQuestion) == IConnectView::kIdYes;
  }
  if (!end) return;
  if (dialUpRoad)
    HangUp();
  else
    m_view.NdisConnect(m_nNdisAction, nullptr);
}
