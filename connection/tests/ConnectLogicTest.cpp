// The connection page's logic without windows: the built-in profiles, the
// dial-up road over a scripted dial-up service (entry, states, statistics,
// log records, watchdog, drop, hang-up), the NDIS road and its traffic
// display, and the usage gate.

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "connection/ConnProfile.h"
#include "connection/ConnectLogic.h"
#include "connection/LogData.h"
#include "connection/UsageText.h"
#include "core/settings/Settings.h"
#include "platform/files/OleDate.h"
#include "platform/win32/Clock.h"
#include "tests/support/StoreTestSupport.h"

using namespace storetest;
using platform::W;
using platform::WString;
namespace ras = platform::ras;

namespace {

// Records what the logic asks of the page and answers from fields the test sets. Nothing happens
// by itself: posted functions wait for RunPosted, and timers are only noted, so a test fires one
// by calling OnTimer.
class FakeView : public IConnectView {
 public:
  int MessageBox(const WString& text, Box box) override {
    boxes.push_back(text);
    // Without an answer function, yes/no questions get Yes and other boxes get OK, so a test that
    // sets none lets each confirmation through.
    return answer ? answer(box) : (box == kBoxYesNoQuestion ? kIdYes : kIdOk);
  }
  // The text is the id behind an "s", so an expected u"s405" checks which string was chosen
  // without needing a language pack.
  WString String(int id) override { return W("s") + platform::WFormat("%d", id); }
  void SetTimer(int id, uint32_t ms) override { timers[id] = ms; }
  void KillTimer(int id) override { timers.erase(id); }
  void Post(std::function<void()> fn) override { posted.push_back(std::move(fn)); }
  void SetConnectCaption(const WString& text) override { caption = text; }
  void EnableTypeRadios(bool e) override { radios = e; }
  void EnableApnControl() override { apnControl = true; }
  // The selection given here is what SelectedProfile returns later, as if the user had left the
  // list untouched.
  void FillProfileList(const std::vector<WString>& n, int s) override {
    names = n;
    selected = s;
  }
  int SelectedProfile() override { return selected; }
  int ConnectionTypeControl() override { return connType; }
  void RunDialProgress(const WString& text) override {
    progressOpen = true;
    progressText = text;
    ++progressRuns;
  }
  bool DialProgressOpen() override { return progressOpen; }
  void SetDialProgressText(const WString& t) override { progressText = t; }
  void CloseDialProgress() override { progressOpen = false; }
  void WaitForNetwork() override { ++networkWaits; }
  bool OperatorKnown() override { return operatorKnown; }
  bool CallInProgress() override { return false; }
  bool AppLocked() override { return false; }
  bool AskAppPassword(bool) override { return passwordOk; }
  void UnlockApp() override {}
  int NetworkType() override { return netType; }
  void PostIndicator(int n, uint32_t v) override { indicators.emplace_back(n, v); }
  void SetTrafficLabel(int id, const WString& t) override { labels[id] = t; }
  void SetNetConnected(bool c) override { connected = c; }
  bool NetConnected() override { return connected; }
  bool FindModemDevice(WString& name) override {
    name = u"Sim Modem";
    return true;
  }
  void OpenWebPage() override { ++webPages; }
  void StopDownload() override { ++downloadsStopped; }
  void EnableUpgradeCheck() override { ++upgradeChecksEnabled; }
  bool NdisAdapterConnected() override { return true; }
  // Keeps only whether a profile came with the action, not the pointer, which may not outlive the
  // call.
  void NdisConnect(int action, const ConnProfileRecord* p) override { ndisCalls.emplace_back(action, p != nullptr); }
  void ResetNdisErrorLog() override {}
  void SaveSettings() override {}

  // Each function is moved out and removed before it runs, so it may post more while running. The
  // loop goes on until those have run too.
  void RunPosted() {
    while (!posted.empty()) {
      auto fn = std::move(posted.front());
      posted.pop_front();
      fn();
    }
  }

  std::vector<WString> boxes;
  std::function<int(Box)> answer;
  // Holds the timers now running, by id. A count of 0 means the timer was killed or not set.
  std::map<int, uint32_t> timers;
  std::deque<std::function<void()>> posted;
  WString caption, progressText;
  bool radios = true, apnControl = false, progressOpen = false, operatorKnown = true, passwordOk = true,
       connected = false;
  std::vector<WString> names;
  // A connType of 1 stands for dial-up and 0 for NDIS.
  int selected = -1, connType = 1, networkWaits = 0, progressRuns = 0, netType = 1, webPages = 0,
      downloadsStopped = 0, upgradeChecksEnabled = 0;
  std::vector<std::pair<int, uint32_t>> indicators;
  std::map<int, WString> labels;
  std::vector<std::pair<int, bool>> ndisCalls;
};

// A dial-up service whose states the test sends.
class FakeRas : public ras::IRas {
 public:
  uint32_t EnumEntries(std::vector<WString>& out) override {
    for (auto& [n, e] : entries) out.push_back(n);
    return 0;
  }
  uint32_t GetEntryProperties(const WString& n, ras::Entry& e) override {
    auto it = entries.find(n);
    if (it == entries.end()) return ras::kErrorCannotFindEntry;
    e = it->second;
    return 0;
  }
  uint32_t SetEntryProperties(const ras::Entry& e) override {
    // The kind of call is noted before the entry is stored, since afterwards every name would look
    // like an update.
    calls.push_back(entries.count(e.name) ? "update" : "create");
    entries[e.name] = e;
    return 0;
  }
  uint32_t GetEntryDialParams(ras::DialParams& p) override {
    auto it = params.find(p.entryName);
    if (it == params.end()) return ras::kErrorCannotFindEntry;
    p = it->second;
    return 0;
  }
  uint32_t SetEntryDialParams(const ras::DialParams& p) override {
    params[p.entryName] = p;
    return 0;
  }
  // The callback and a new handle are set even when dialError makes the call fail. The status
  // starts afresh, but hungUp does not: a test that dials again after a hang-up must clear it, or
  // GetConnectStatus keeps refusing the new handle.
  uint32_t Dial(const ras::DialParams& p, std::function<void(uint32_t, uint32_t)> n, ras::Handle& h) override {
    dialled = p;
    notify = std::move(n);
    status = {ras::kStateOpenPort, 0};
    h = ++lastHandle;
    return dialError;
  }
  uint32_t GetConnectStatus(ras::Handle h, ras::ConnStatus& s) override {
    if (h != lastHandle || hungUp) return ras::kErrorInvalidHandle;
    s = status;
    return 0;
  }
  uint32_t GetConnectionStatistics(ras::Handle, ras::Stats& s) override {
    s = stats;
    return 0;
  }
  uint32_t HangUp(ras::Handle) override {
    hungUp = true;
    return 0;
  }
  WString ErrorString(uint32_t e) override { return platform::WFormat("error %u", e); }

  // The status changes before the callback runs, so logic that asks for the status from inside the
  // callback sees the same state. A Dial must have come first, because calling an empty notify
  // throws.
  void State(uint32_t state) {
    status.state = state;
    notify(state, 0);
  }

  std::map<WString, ras::Entry> entries;
  std::map<WString, ras::DialParams> params;
  std::vector<std::string> calls;
  ras::DialParams dialled;
  std::function<void(uint32_t, uint32_t)> notify;
  ras::ConnStatus status;
  ras::Stats stats;
  ras::Handle lastHandle = 0;
  bool hungUp = false;
  uint32_t dialError = 0;
};

// Goes through the local calendar, so the date means the same in whatever time zone the tests run.
// The result is dereferenced unchecked and needs a valid date.
std::chrono::system_clock::time_point LocalMoment(int y, int mo, int d, int h) {
  return std::chrono::system_clock::from_time_t(*platform::TimeFromLocalCalendar({y, mo, d, h, 0, 0, 0, 0}));
}

class ConnectLogicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings are globals that outlive a test, so what one test switched on has to be reset
    // here for the next.
    Internet_nPromptEnable = Internet_nPromptDisconnEnable = Internet_nPromptPwdConfirm = 0;
    Internet_nReachUsageLimit = 0;
    Internet_nAuthType = 0;
    platform::CopyToBuffer(Setup_sz3GType, std::size(Setup_sz3GType), u"CDMA2000");
    platform::CopyToBuffer(Internet_szBuiltInUserName, std::size(Internet_szBuiltInUserName), u"pravulen");
    platform::CopyToBuffer(Internet_szBuiltInPassword, std::size(Internet_szBuiltInPassword), u"pravulen");
    platform::CopyToBuffer(Internet_szDefaultConnName, std::size(Internet_szDefaultConnName), u"Nimb");
    g_bUsageAlertArmed = 1;
    dial.Open();
    ndis.Open();
    log.Open();
  }
  // Dials and walks the line up to the connected state 0x2000, running the posted work after each
  // state as a message loop would. A failed assertion in here leaves only this helper; the calling
  // test goes on.
  void Connect() {
    logic.OnInitDialog();
    logic.OnConnect();
    ASSERT_NE(ras.notify, nullptr);
    for (uint32_t s : {0u, 1u, 3u, 5u, 14u, 0x2000u}) {
      ras.State(s);
      view.RunPosted();
    }
  }
  // The byte counts are totals since the connection began, not amounts since the last tick. The
  // service reports the duration in milliseconds.
  void Tick(uint32_t seconds, uint32_t sent, uint32_t received) {
    ras.stats.connectDuration = seconds * 1000;
    ras.stats.bytesXmited = sent;
    ras.stats.bytesRcved = received;
    logic.OnTimer(CConnectLogic::kTimerStats);
  }

  // Members are built in this order and destroyed in reverse. The folder must come before the
  // stores that write into it, the clock before the scope that installs it, and the logic last,
  // since it holds pointers to the view, the service and the stores.
  TempDir dir;
  platform::ManualClock clock{LocalMoment(2024, 3, 10, 12)};
  platform::ScopedClock useClock{clock};
  CConnProfile dial{dir.Dir(), ProfileStoreKind::DialUp};
  CConnProfile ndis{dir.Dir(), ProfileStoreKind::Ndis};
  CLogData log{dir.Dir()};
  FakeView view;
  FakeRas ras;
  CConnectLogic logic{{&view, &ras, &dial, &ndis, &log}};
};

TEST_F(ConnectLogicTest, BuiltInProfilesFillAnEmptyOrSingleStore) {
  logic.OnInitDialog();
  ASSERT_EQ(view.names, (std::vector<WString>{CConnectLogic::kBuiltInPostpaid, CConnectLogic::kBuiltInPrepaid}));
  EXPECT_EQ(view.selected, 0);
  ConnProfileRecord r;
  dial.GetProfile(&r, 0);
  EXPECT_EQ(r.m_nDefault, 1);
  EXPECT_EQ(WString(r.m_szNumber), u"#777");
  EXPECT_EQ(WString(r.m_szUserName), u"pravulen");
  EXPECT_EQ(WString(r.m_szPassword), u"pravulen");
  dial.GetProfile(&r, 1);
  EXPECT_EQ(r.m_nDefault, 0);

  // One profile of the user's: only the prepaid one joins, second.
  dial.RemoveAll();
  ConnProfileRecord mine;
  platform::CopyToBuffer(mine.m_szName, std::size(mine.m_szName), u"Mine");
  dial.AddProfile(mine);
  logic.OnShowDialProfiles();
  // The user's own profile keeps its place and the selection, although nothing marked it as the
  // default.
  EXPECT_EQ(view.names, (std::vector<WString>{u"Mine", CConnectLogic::kBuiltInPrepaid}));
  EXPECT_EQ(view.selected, 0);

  view.connType = 0;
  logic.OnShowNdisProfiles();
  // The name is the default connection name from the settings, a space and language string 3417.
  EXPECT_EQ(view.names, (std::vector<WString>{u"Nimb s3417"}));
  EXPECT_EQ(view.selected, 0);
  EXPECT_EQ(logic.ConnectionType(), 0);
}

TEST_F(ConnectLogicTest, EntryCreatedThenUpdatedAndTheAuthFlagAlwaysOnUpdate) {
  Connect();
  // The service starts with no entries, so a single dial both creates the entry and then writes it
  // again.
  EXPECT_EQ(ras.calls, (std::vector<std::string>{"create", "update"}));
  const ras::Entry& e = ras.entries.at(CConnectLogic::kBuiltInPostpaid);
  EXPECT_EQ(e.localPhoneNumber, u"#777");
  EXPECT_EQ(e.deviceName, u"Sim Modem");
  // The flag is set although SetUp leaves Internet_nAuthType at 0.
  EXPECT_TRUE(e.options & ras::kOptRequireChap);
  EXPECT_EQ(ras.dialled.userName, u"pravulen");
  EXPECT_EQ(ras.dialled.password, u"pravulen");
  EXPECT_EQ(ras.dialled.phoneNumber, u"#777");
}

TEST_F(ConnectLogicTest, ConnectedIndicatorsRecordsAndHangUp) {
  Connect();
  EXPECT_EQ(view.caption, u"s405");
  EXPECT_TRUE(view.connected);
  EXPECT_FALSE(view.progressOpen);
  // Once connected, the watchdog must be gone and the statistics timer running. A watchdog left
  // behind could hang up a working line.
  EXPECT_EQ(view.timers.count(CConnectLogic::kTimerStats), 1u);
  EXPECT_EQ(view.timers.count(CConnectLogic::kTimerWatchdog), 0u);
  EXPECT_EQ(view.webPages, 1);
  EXPECT_EQ(view.upgradeChecksEnabled, 1);
  EXPECT_EQ(view.downloadsStopped, 0);
  EXPECT_FALSE(view.radios);

  Tick(1, 1000, 5000);
  EXPECT_TRUE(view.indicators.empty());  // every second tick
  Tick(2, 2024, 5000);
  // 13 and 14 carry the totals sent and received, 11 the sending rate and 12 the receiving rate.
  // Only sent bytes grew between the ticks, from 1000 to 2024.
  ASSERT_EQ(view.indicators.size(), 3u);  // receive rate 0: left out
  EXPECT_EQ(view.indicators[0], std::make_pair(13, 2024u));
  EXPECT_EQ(view.indicators[1], std::make_pair(14, 5000u));
  EXPECT_EQ(view.indicators[2], std::make_pair(11, 8u));  // 1024 bytes in a second: 8 kbit

  // The network moves from 1 to 2: a record, then the rest at hang-up.
  view.netType = 2;
  Tick(3, 3000, 9000);
  ASSERT_EQ(log.GetCount(), 1);
  Tick(4, 4000, 12000);
  view.indicators.clear();
  logic.OnConnect();  // connected: hangs up after Yes
  ASSERT_EQ(log.GetCount(), 2);
  const LogRecord a = log.GetRecord(0), b = log.GetRecord(1);
  EXPECT_EQ(a.m_nNetType, 1);
  EXPECT_EQ(b.m_nNetType, 2);
  // The two records together must add up to the totals of the last tick. Only the sums are
  // checked, so the split point between the networks is left open.
  EXPECT_EQ(a.m_dwSent + b.m_dwSent, 4000u);
  EXPECT_EQ(a.m_dwReceived + b.m_dwReceived, 12000u);
  EXPECT_EQ(a.m_dwDuration + b.m_dwDuration, 4u);
  // Hanging up posts a zero for all four indicators, here including the receiving rate.
  EXPECT_EQ(view.indicators, (std::vector<std::pair<int, uint32_t>>{{13, 0}, {14, 0}, {11, 0}, {12, 0}}));
  EXPECT_EQ(view.caption, u"s404");
  EXPECT_FALSE(view.connected);
  EXPECT_TRUE(ras.hungUp);
  EXPECT_EQ(logic.RasHandle(), 0u);
  EXPECT_EQ(view.downloadsStopped, 1);
}

TEST_F(ConnectLogicTest, ADropWritesItsRecord) {
  Connect();
  Tick(1, 100, 200);
  Tick(2, 300, 700);
  ras.status.state = ras::kStateDisconnected;  // the line went
  // No callback is sent here. The logic has to find the drop by asking for the status when its
  // timer fires, and the record then holds the totals of the last tick, 300 and 700.
  logic.OnTimer(CConnectLogic::kTimerStats);
  ASSERT_EQ(log.GetCount(), 1);
  EXPECT_EQ(log.GetRecord(0).m_dwSent, 300u);
  EXPECT_EQ(log.GetRecord(0).m_dwReceived, 700u);
  EXPECT_EQ(view.caption, u"s404");
  EXPECT_FALSE(view.connected);
  EXPECT_EQ(view.timers.count(CConnectLogic::kTimerStats), 0u);
  EXPECT_EQ(view.downloadsStopped, 1);
}

TEST_F(ConnectLogicTest, ADisconnectedStateWhileConnectedKeepsTheRecord) {
  Connect();
  Tick(1, 100, 200);
  // The same end arrives through the callback instead of the timer, and must also leave exactly
  // one record.
  ras.State(ras::kStateDisconnected);
  view.RunPosted();
  ASSERT_EQ(log.GetCount(), 1);
  EXPECT_EQ(log.GetRecord(0).m_dwReceived, 200u);
  EXPECT_EQ(view.caption, u"s404");
}

TEST_F(ConnectLogicTest, ErrorsAtTicksAndTheWatchdog) {
  logic.OnInitDialog();
  logic.OnConnect();
  ras.State(0);
  view.RunPosted();
  EXPECT_EQ(view.timers.count(CConnectLogic::kTimerWatchdog), 1u);
  // The error is put in the status without a callback, so only the timer's query can find it.
  ras.status.error = 691;
  logic.OnTimer(CConnectLogic::kTimerDialTimeout);
  ASSERT_FALSE(view.boxes.empty());
  EXPECT_EQ(view.boxes.back(), u"error 691 Error Code=691");
  EXPECT_EQ(logic.RasHandle(), 0u);

  // A dial that stays in the port-opening state: hung up; without a modem
  // to ask, the fixed text.
  ras.hungUp = false;
  // Dial resets the status, so the error 691 from the first attempt does not carry over into this
  // one.
  logic.OnConnect();
  ras.State(0);
  view.RunPosted();
  logic.OnTimer(CConnectLogic::kTimerWatchdog);
  EXPECT_TRUE(ras.hungUp);
  EXPECT_EQ(view.boxes.back(), CConnectLogic::kTextConnectError);

  // Here Dial itself fails, so the message has to appear without any state being sent.
  ras.dialError = 633;
  logic.OnConnect();
  EXPECT_EQ(view.boxes.back(), u"error 633 Error Code=633");
}

TEST_F(ConnectLogicTest, NdisActionsTrafficAndRecords) {
  view.connType = 0;
  logic.OnShowNdisProfiles();
  // The button's action depends on the last state. With no connection it sends 2 with a profile,
  // while connecting (state 1) it sends 1, and once connected (state 0) it sends 0. The last two
  // carry no profile.
  logic.OnConnect();
  logic.OnNdisState(1);
  EXPECT_TRUE(view.progressOpen);
  logic.OnConnect();
  logic.OnNdisState(0);
  EXPECT_EQ(view.caption, u"s405");
  logic.OnConnect();
  ASSERT_EQ(view.ndisCalls.size(), 3u);
  EXPECT_EQ(view.ndisCalls[0], std::make_pair(2, true));
  EXPECT_EQ(view.ndisCalls[1], std::make_pair(1, false));
  EXPECT_EQ(view.ndisCalls[2], std::make_pair(0, false));

  // 16,384 packets are 1 MiB; a second later.
  clock.Advance(1000);
  // A packet counts as 64 bytes: 16384 * 64 = 1048576. Label 1209 shows the volume and 1207 the
  // rate.
  logic.ShowUploadVolume(16384);
  EXPECT_EQ(view.labels[1209], u"UP: 1.000 Mbytes");
  EXPECT_EQ(view.labels[1207], u"1024.000 kbytes");  // 1 MiB in a second
  // Within the same second: labels stay, the count becomes the base.
  logic.ShowUploadVolume(32768);
  EXPECT_EQ(view.labels[1209], u"UP: 1.000 Mbytes");
  clock.Advance(1000);
  // 8 MiB more in one second: no 32-bit wrap of the rate.
  logic.ShowUploadVolume(32768 + 131072);
  EXPECT_EQ(view.labels[1207], u"8192.000 kbytes");
  // 4 GiB of packets do not wrap the volume.
  clock.Advance(1000);
  // 0x4000000 packets of 64 bytes are exactly 2^32 bytes, which would be 0 in 32-bit arithmetic.
  logic.ShowDownloadVolume(0x4000000u);
  EXPECT_EQ(view.labels[1210], u"DW: 4096.000 Mbytes");

  // The clock has moved on by three seconds, yet no kTimerNdisClock has fired. The duration is
  // counted from those ticks, so it is still zero; one tick further down is enough for a record.
  logic.OnNdisState(2);  // less than a second: no record
  EXPECT_EQ(log.GetCount(), 0);
  EXPECT_EQ(view.caption, u"s404");

  logic.OnConnect();
  logic.OnNdisState(0);
  logic.OnTimer(CConnectLogic::kTimerNdisClock);
  logic.OnNdisState(2);
  EXPECT_EQ(log.GetCount(), 1);
}

TEST_F(ConnectLogicTest, UsageLimitRefusesTheDialAndThePromptComesOnce) {
  Internet_nPromptDisconnEnable = 1;
  Internet_nPromptYear = 2024;
  Internet_nPromptMonth = 3;
  Internet_nPromptDay = 1;
  Internet_nPromptFluxOrDuration = 0;
  Internet_nPromptFluxVal = 50;
  LogRecord r;
  r.m_dtStart.m_dt = *platform::OleDateFromCalendar({2024, 3, 5, 0, 0, 0, 0, 0});
  // 50 * 1048576 bytes, exactly the limit of 50 set above: reaching the limit is enough, it need
  // not be passed.
  r.m_dwReceived = 52428800;
  log.Add(r);
  logic.OnInitDialog();
  logic.OnConnect();
  EXPECT_EQ(view.boxes.back(), u"s418");
  EXPECT_EQ(ras.notify, nullptr);
  EXPECT_EQ(Internet_nReachUsageLimit, 1);

  // The prompt option while connected: asked once; No keeps the line.
  Internet_nPromptDisconnEnable = 0;
  Internet_nPromptEnable = 1;
  // The limit is raised so that the dial gets through, and lowered again only once the line is up.
  // The reached mark left by the refusal has to be cleared as well.
  Internet_nPromptFluxVal = 5000;
  Internet_nReachUsageLimit = 0;
  Connect();
  Internet_nPromptFluxVal = 50;
  view.answer = [](IConnectView::Box) { return IConnectView::kIdNo; };
  const size_t before = view.boxes.size();
  Tick(1, 10, 10);
  Tick(2, 20, 20);
  // Both ticks are past the limit, but only the first may ask.
  EXPECT_EQ(view.boxes.size(), before + 1);
  EXPECT_TRUE(view.connected);
  EXPECT_TRUE(logic.SkipConfirmation());
}

TEST(UsageText, IntegerPlaceholdersOnly) {
  EXPECT_EQ(FormatIntegers(u"Since %d-%02d-%02d: %d MB. ", {2024, 3, 1, 50}), u"Since 2024-03-01: 50 MB. ");
  // Placeholders that are not integers stay as text and use up no value, so the 7 is still there
  // for %d. The "%%" after it becomes a single sign.
  EXPECT_EQ(FormatIntegers(u"%s %n %d%% %x", {7}), u"%s %n 7% %x");
  EXPECT_EQ(FormatIntegers(u"%d %d", {1}), u"1 0");
  // The control characters vanish without leaving a space. The one between the words was already
  // in the input.
  EXPECT_EQ(UsageTextSanitised(u"  MODEM\r\x01 FAIL "), u"MODEM FAIL");
}

}  // namespace
