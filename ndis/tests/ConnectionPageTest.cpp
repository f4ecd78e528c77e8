// The NDIS connection, statistics, device information and profiles objects
// through the QMI client glue against the simulated modem.
#include <cstring>

#include "ndis/tests/NdisFixture.h"
#include "platform/text/WideText.h"

using namespace ndistest;

namespace {

// The default authentication type 1 leads to AuthPref 1 in the request. Each text is copied with
// its own field's capacity.
ConnProfileRecord Profile(const char* apn, const char* user, const char* password, int authType = 1) {
  ConnProfileRecord r;
  platform::CopyToBuffer(r.m_szApn, ConnProfileRecord::kApnUnits, platform::W(apn));
  platform::CopyToBuffer(r.m_szUserName, ConnProfileRecord::kUserUnits, platform::W(user));
  platform::CopyToBuffer(r.m_szPassword, ConnProfileRecord::kPasswordUnits, platform::W(password));
  r.m_nAuthType = authType;
  return r;
}

// Spelled out by hand instead of through NdisRequestText, so that a change to the text format
// makes the tests fail.
std::string StartText(const std::string& apn, const std::string& auth, const std::string& user,
                      const std::string& password) {
  return "QMI_WDS_START_NETWORK_INTERFACE_REQ\n{\n  TechPref 1\n  ApnName " + apn + "\n  AuthPref " + auth +
         "\n  Username " + user + "\n  Password " + password + "\n}";
}

}  // namespace

// Runs without a window or a modem: the page is bare, and the other request builders are static.
TEST(NdisRequestTexts, AreWrittenExactly) {
  CQmiConnectionPage page;
  // An untouched profile has empty texts and authentication type 0, hence "NULL" three times and
  // AuthPref 2.
  EXPECT_EQ(page.BuildStartRequest(), StartText("NULL", "2", "NULL", "NULL"));
  // Has to follow the build above, which is what wrote "NULL" into the profile copy.
  EXPECT_EQ(platform::FromBuffer(page.GetProfile().m_szApn, ConnProfileRecord::kApnUnits), u"NULL");
  // No start has been sent or answered yet, so both the transaction id and the packet data handle
  // are still 0.
  EXPECT_EQ(page.BuildAbortRequest(), "QMI_WDS_ABORT_REQ\n{\n  TxId 0\n}");
  EXPECT_EQ(page.BuildStopRequest(), "QMI_WDS_STOP_NETWORK_INTERFACE_REQ\n{\n  PktDataHandle 0\n}");
  // The whole list is compared, including its order, the repeated RangeLimit lines and the line
  // feed after the signal strength request.
  const std::vector<std::string> device = {
      "QMI_DMS_GET_POWER_STATE_REQ\n{}",
      "QMI_DMS_SET_EVENT_REPORT_REQ\n{\n  PowerStateReportMode 1\n  BatteryLvlLowerLimit 50\n"
      "  BatteryLvlUpperLimit 50\n}",
      "QMI_NAS_GET_SIGNAL_STRENGTH_REQ\n{}\n",
      "QMI_NAS_SET_EVENT_REPORT_REQ\n{\n  ReportSigStrength 1\n  RangeLimit -106\n  RangeLimit -100\n"
      "  RangeLimit -93\n  RangeLimit -86\n  RangeLimit -80\n}",
      "QMI_NAS_GET_SERVING_SYSTEM_REQ\n{}"};
  EXPECT_EQ(CQmiConnectionPage::DeviceRequestTexts(), device);
  EXPECT_EQ(CQmiStatisticsPage::EventReportRequest(),
            "QMI_WDS_SET_EVENT_REPORT_REQ\n{\n  ReportChannelRate 1\n  StatsPeriod 1\n  StatsMask 63\n"
            "  ReportDataBearerTech 1\n}");
  EXPECT_EQ(CQmiStatisticsPage::ChannelRateRequest(), "QMI_WDS_GET_CURRENT_CHANNEL_RATE_REQ\n{}");
  EXPECT_EQ(CQmiProfilesPage::ProfileListRequest(), "QMI_WDS_GET_PROFILE_LIST_REQ\n{}");
  // Pins just the two ends of the query list; a change in the middle would not be noticed here.
  EXPECT_EQ(CQmiDeviceInfoPage::RequestTexts().front(), "QMI_DMS_GET_DEVICE_MFR_REQ\n{}");
  EXPECT_EQ(CQmiDeviceInfoPage::RequestTexts().back(), "QMI_DMS_GET_DEVICE_CAP_REQ\n{}");
}

// Each row gives a profile and the exact text it must produce. The rows cover the authentication
// mapping, the "NULL" replacement, and the characters that may or may not be sent.
TEST(NdisRequestTexts, ProfileValuesAndAuthentication) {
  struct Case {
    const char* apn;
    const char* user;
    const char* password;
    int auth;
    std::string expected;  // "" when nothing may be sent
    // The name expected in refusedField, or "" when the request is built.
    const char* refused;
  } cases[] = {
      {"internet", "u", "p", 1, StartText("internet", "1", "u", "p"), ""},
      {"internet", "u", "p", 0, StartText("internet", "2", "u", "p"), ""},
      {"internet", "u", "p", 7, StartText("internet", "1", "u", "p"), ""},
      {"", "u", "", 1, StartText("NULL", "1", "u", "NULL"), ""},
      {"NULL", "NULL", "NULL", 1, StartText("NULL", "1", "NULL", "NULL"), ""},
      {"inter net", "u", "p", 1, "", "APN"},
      {"internet", "u\tx", "p", 1, "", "user name"},
      {"internet", "u", "pa ss", 1, "", "password"},
      {"internet", "u", "pa}ss", 1, "", "password"},
      {"internet", "u", "{pass", 1, "", "password"},
      {"internet", "u", "p\xD0\xBF", 1, "", "password"},  // a Cyrillic letter: not in CP1252
      {"caf\xC3\xA9", "u", "p", 1, StartText("caf\xE9", "1", "u", "p"), ""},
  };
  for (const auto& c : cases) {
    // A new page for each row, so that no profile copy carries over from the row before.
    CQmiConnectionPage page;
    ConnProfileRecord r = Profile(c.apn, c.user, c.password, c.auth);
    // The profile copy is taken by Connect; here it is given the same way.
    page.SetMainWindow(nullptr);
    // With no window this sends nothing, but it builds the request once, so the build below is the
    // second one. For the row with an empty APN the first build stores "NULL" and the second must
    // return the same text. The call also clears g_bFirstNdisConnect, which outlives this test.
    page.Connect(CQmiConnectionPage::kConnect, &r);
    std::string refused;
    EXPECT_EQ(page.BuildStartRequest(&refused), c.expected) << c.apn << "/" << c.user << "/" << c.password;
    EXPECT_EQ(refused, c.refused);
  }
}

TEST(NdisSignal, PositionsAndNames) {
  // -106 and -80 are the ends of the scale, and -93 is exactly half: 1300 / 26 = 50. The last two
  // pairs show that values outside the scale are not clamped. For -110 the quotient is -15.38;
  // truncation gives -15 where rounding down would give -16.
  const std::pair<int, int> positions[] = {{-106, 0}, {-94, 46}, {-93, 50}, {-80, 100}, {-110, -15}, {-75, 119}};
  for (auto [dbm, pos] : positions) EXPECT_EQ(CQmiConnectionPage::SignalPosition(static_cast<int8_t>(dbm)), pos) << dbm;
  EXPECT_EQ(CQmiConnectionPage::SignalText(0), "No Service");
  EXPECT_EQ(CQmiConnectionPage::SignalText(5), "UMTS");
}

// Follows one session from the device connect through start, traffic and stop, and then connects a
// second time to check what is kept between sessions.
TEST_F(NdisFixture, ConnectStartsTheSessionAndDisconnectEndsIt) {
  ConnectDevice();
  // The wait cursor must be ended as often as it was begun, or it would stay on the screen.
  EXPECT_EQ(window.cursorBegun, 1);
  EXPECT_EQ(window.cursorEnded, 1);
  // Device connected: the five connection requests, the profile list, the
  // channel rate and the six identity queries went out.
  EXPECT_EQ(sim.RequestCount(2, 0x0026), 1u);
  EXPECT_TRUE(sim.Modem().SignalReporting());
  EXPECT_TRUE(sim.Modem().PowerReporting());
  EXPECT_EQ(sim.RequestCount(1, 0x002A), 1u);
  EXPECT_EQ(sim.RequestCount(1, 0x0023), 1u);
  EXPECT_EQ(sim.RequestCount(2, 0x0020), 1u);

  ConnProfileRecord r = Profile("internet", "user", "secret");
  // Needs g_bFirstNdisConnect to be still true here, since the test expects no extra channel rate
  // request from this connect.
  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kConnect, &r);
  EXPECT_FALSE(g_bFirstNdisConnect);
  // Connecting the adapter connected already yields no notice: no cursor.
  EXPECT_EQ(window.cursorBegun, 1);
  EXPECT_EQ(sim.RequestCount(1, 0x0023), 1u);  // the first connect asks for no channel rate
  // The start's answer arrives as a notice, so the session is not up when Connect returns. The
  // checks below make sense only once it is, hence the ASSERT.
  ASSERT_TRUE(PumpUntil([&] { return glue.m_qmiConnectionPage.IsSessionUp(); }));
  // 1 is connecting and 0 is up; the list also proves that nothing else was posted in between.
  EXPECT_EQ(window.states, (std::vector<int>{1, 0}));
  EXPECT_EQ(glue.m_qmiConnectionPage.GetPktDataHandle(), sim.Modem().PacketDataHandle());
  EXPECT_EQ(sim.Modem().LastPassword(), "secret");
  EXPECT_EQ(sim.Modem().LastApn(), "internet");
  // The event report request goes out only after the start was answered, so it needs a wait of its
  // own.
  ASSERT_TRUE(PumpUntil([&] { return sim.Modem().StatisticsReporting(); }));
  EXPECT_TRUE(glue.m_qmiStatisticsPage.IsReporting());
  // The id outlives the answered start, and an abort built now still names it.
  EXPECT_NE(glue.m_qmiConnectionPage.GetPendingStartTxId(), 0);
  EXPECT_EQ(glue.m_qmiConnectionPage.BuildAbortRequest(),
            "QMI_WDS_ABORT_REQ\n{\n  TxId " + std::to_string(glue.m_qmiConnectionPage.GetPendingStartTxId()) + "\n}");

  // Traffic from the modem's reports reaches the connection tab page.
  sim.ReportStatistics(10, 20);
  // Waiting for the download is enough, because the page passes the upload count of a report
  // first.
  ASSERT_TRUE(PumpUntil([&] { return !window.downloads.empty(); }));
  EXPECT_EQ(window.uploads, (std::vector<uint32_t>{10}));
  EXPECT_EQ(window.downloads, (std::vector<uint32_t>{20}));

  // Disconnect ignores the record, so null will do. The stop takes its handle from the page.
  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kDisconnect, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !glue.m_qmiConnectionPage.IsSessionUp(); }));
  EXPECT_EQ(window.states, (std::vector<int>{1, 0, 2}));
  EXPECT_FALSE(glue.m_qmiStatisticsPage.IsReporting());
  EXPECT_FALSE(sim.Modem().SessionActive());
  // Cleared with the session, so a later stop cannot name the old handle.
  EXPECT_EQ(glue.m_qmiConnectionPage.GetPktDataHandle(), 0u);

  // From the second connect on, the channel rate goes out before the start.
  const size_t rates = sim.RequestCount(1, 0x0023);
  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kConnect, nullptr);  // keeps the copy
  ASSERT_TRUE(PumpUntil([&] { return glue.m_qmiConnectionPage.IsSessionUp(); }));
  // Counted against the value taken just before, so earlier channel rate requests do not matter.
  EXPECT_EQ(sim.RequestCount(1, 0x0023), rates + 1);
  // Connect was given no record, so the password can only come from the profile copied at the
  // first connect.
  EXPECT_EQ(sim.Modem().LastPassword(), "secret");
  // The checks below look for something absent, so notices still under way are given time to
  // arrive first.
  Settle();
  // No password in any trace, report or box.
  EXPECT_EQ(AllLog().find("secret"), std::string::npos);
  for (const auto& b : window.boxes) EXPECT_EQ(b.find("secret"), std::string::npos);
  // Shows that the start itself is traced; otherwise the missing password might only mean an empty
  // log.
  EXPECT_NE(AllLog().find("QMI_WDS_START_NETWORK_INTERFACE_REQ"), std::string::npos);
  EXPECT_TRUE(window.boxes.empty());
}

// Covers two ways a start can fail before it reaches the modem: there is no device, or a profile
// value is refused. Both must go from connecting to down without waiting for an answer.
TEST_F(NdisFixture, AStartThatIsNeverSentEndsTheAttempt) {
  CreateLogFile();
  // No device: the layer refuses the start and tells the user; state 2 follows.
  glue.m_qmiConnectionPage.OnAdapterList({"No Such Adapter"});
  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kConnect, nullptr);
  Settle();
  EXPECT_EQ(window.states, (std::vector<int>{1, 2}));
  EXPECT_FALSE(glue.m_qmiConnectionPage.IsConnecting());
  // A failed device connect must end the wait cursor as well.
  EXPECT_EQ(window.cursorBegun, window.cursorEnded);
  ASSERT_FALSE(window.boxes.empty());
  EXPECT_NE(window.boxes.back().find("No device connection has been established."), std::string::npos);
  EXPECT_EQ(glue.m_qmiConnectionPage.GetAdapterName(), "");  // the failed connect emptied it
  EXPECT_EQ(glue.IsNdisDeviceReady(), 0);

  // A refused value: the user is told which field, never the value.
  window.states.clear();
  // The boxes and states of the first half are dropped, so the exact lists below belong to the
  // second half alone.
  window.boxes.clear();
  // The failed connect emptied the adapter name, so it has to be supplied again.
  glue.m_qmiConnectionPage.OnAdapterList({kAdapter});
  ConnectDevice();
  // The blank inside the password makes ProfileValue refuse it.
  ConnProfileRecord r = Profile("internet", "user", "my secret");
  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kConnect, &r);
  Settle();
  EXPECT_EQ(window.states, (std::vector<int>{1, 2}));
  // Exactly one box, the page's own: an empty request text is not handed to SendQmiRequest, so the
  // QMI layer has nothing to report.
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_NE(window.boxes[0].find("password"), std::string::npos);
  EXPECT_EQ(window.boxes[0].find("secret"), std::string::npos);
  // Counts over the whole test, so neither half may have sent a start.
  EXPECT_EQ(sim.RequestCount(1, 0x0020), 0u);
  EXPECT_EQ(AllLog().find("secret"), std::string::npos);
}

// Here the start does reach the modem, and it is the modem's error answer that ends the attempt.
TEST_F(NdisFixture, ARefusedStartPostsTwoAndIsLogged) {
  CreateLogFile();
  ConnectDevice();
  // Error 15 is the one the log line below reports as 'Out Of Call'.
  sim.RefuseNext(1, 0x0020, 15);
  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kConnect, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return window.states.size() >= 2; }));
  EXPECT_EQ(window.states, (std::vector<int>{1, 2}));
  EXPECT_EQ(LogFileText(), "Error: WDSStartNetworkInterfaceReq failed with error 'Out Of Call'.");
  // The flag is set only when a start succeeds.
  EXPECT_FALSE(glue.m_qmiStatisticsPage.IsReporting());
}

TEST_F(NdisFixture, ActionsOutsideTheThreeShowTheBoxAndSendNothing) {
  ConnectDevice();
  // Adds up the abort, stop and start requests, the three that an action could send.
  const size_t before = sim.RequestCount(1, 0x0002) + sim.RequestCount(1, 0x0021) + sim.RequestCount(1, 0x0020);
  // 3 and -1 lie just outside the valid actions 0 to 2.
  for (int action : {3, -1}) glue.m_qmiConnectionPage.Connect(action, nullptr);
  Settle();
  EXPECT_EQ(window.boxes, (std::vector<std::string>{"Connect button has invalid text.",
                                                    "Connect button has invalid text."}));
  EXPECT_EQ(sim.RequestCount(1, 0x0002) + sim.RequestCount(1, 0x0021) + sim.RequestCount(1, 0x0020), before);
  // An unknown action does not pass through SetConnecting, so no state is posted.
  EXPECT_TRUE(window.states.empty());
}

TEST_F(NdisFixture, AdapterListsAndAnUnplugMidSession) {
  CQmiConnectionPage& page = glue.m_qmiConnectionPage;
  page.OnAdapterList({"B", "C"});
  EXPECT_EQ(page.GetAdapterName(), "B");
  // An empty list is no reason to forget the adapter.
  page.OnAdapterList({});
  EXPECT_EQ(page.GetAdapterName(), "B");
  page.OnAdapterList({kAdapter});
  ConnectDevice();
  page.Connect(CQmiConnectionPage::kConnect, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return page.IsSessionUp(); }));
  sim.Unplug();
  // The page and the device manager reach their final states separately, so both are awaited.
  ASSERT_TRUE(PumpUntil([&] { return !page.IsSessionUp() && !QmiDeviceManager::Instance().IsConnected(); }));
  Settle();
  EXPECT_EQ(window.states.back(), 2);
  EXPECT_EQ(page.GetAdapterName(), "");
  // The streamed front() is evaluated only when the check fails, and then the list is not empty.
  EXPECT_TRUE(window.boxes.empty()) << window.boxes.front();
  EXPECT_EQ(glue.IsNdisDeviceReady(), 0);
}

// "NULL" stands for an empty value in the request text, whether it was typed into the profile or
// put there for an empty field. The modem receives an empty string in both cases.
TEST_F(NdisFixture, TheLiteralNullIsSentAsAnEmptyValue) {
  ConnectDevice();
  ConnProfileRecord r = Profile("NULL", "user", "");
  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kConnect, &r);
  ASSERT_TRUE(PumpUntil([&] { return glue.m_qmiConnectionPage.IsSessionUp(); }));
  EXPECT_EQ(sim.Modem().LastApn(), "");
  EXPECT_EQ(sim.Modem().LastUsername(), "user");
  EXPECT_EQ(sim.Modem().LastPassword(), "");
  // The page's copy keeps the replacement even though the modem received "".
  EXPECT_EQ(platform::FromBuffer(glue.m_qmiConnectionPage.GetProfile().m_szPassword, ConnProfileRecord::kPasswordUnits),
            u"NULL");
}

TEST_F(NdisFixture, AnAbortNamesTheHeldStartAndANetworkDropEndsTheSession) {
  CreateLogFile();
  ConnectDevice();
  sim.Modem().HoldNextStart(true);
  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kConnect, nullptr);
  // Waits for the id as well as for the held start: an abort built too early would name TxId 0 and
  // miss the start.
  ASSERT_TRUE(PumpUntil([&] { return sim.Modem().StartHeld() && glue.m_qmiConnectionPage.GetPendingStartTxId() != 0; }));
  EXPECT_TRUE(glue.m_qmiConnectionPage.IsConnecting());
  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kAbort, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return window.states.size() >= 3; }));
  Settle();
  // The abort's success and the start's failure each post 2.
  EXPECT_EQ(window.states, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(LogFileText(), "Error: WDSStartNetworkInterfaceReq failed with error 'Aborted'.");
  // An abort that names nothing held is refused and logged; the state stays.
  window.states.clear();
  // The page still stores the id of the start that was aborted, so this request names a
  // transaction that is no longer held.
  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kAbort, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return LogFileText().find("WDSAbortReq") != std::string::npos; }));
  EXPECT_NE(LogFileText().find("Error: WDSAbortReq failed with error 'Invalid Transaction ID'."), std::string::npos);
  EXPECT_TRUE(window.states.empty());

  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kConnect, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return glue.m_qmiConnectionPage.IsSessionUp(); }));
  sim.Inject(sim.Modem().NetworkDrop(1, 1));  // reconfiguring: stays up
  // The same status without reconfiguration meets the condition in OnPktSrvcStatusInd and ends the
  // session.
  sim.Inject(sim.Modem().NetworkDrop(1, 0));
  ASSERT_TRUE(PumpUntil([&] { return !glue.m_qmiConnectionPage.IsSessionUp(); }));
  EXPECT_EQ(window.states, (std::vector<int>{1, 0, 2}));
}

// Checks that a long queue of notices is worked off completely when the device disappears while it
// is being handled.
TEST_F(NdisFixture, AFloodOfNoticesAndAnUnplugMidDispatchDrain) {
  ConnectDevice();
  glue.m_qmiConnectionPage.Connect(CQmiConnectionPage::kConnect, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return glue.m_qmiConnectionPage.IsSessionUp(); }));
  // A thousand reports, an unknown TLV in some, the unplug while they are queued.
  for (int i = 0; i < 1000; ++i) {
    std::vector<uint8_t> tlvs;
    // Writes the loop counter with its low byte first: 300 becomes 0x2C, 0x01, 0, 0. The values
    // rise from report to report, which lets the end of the test check the order of the uploads.
    modemsim::QmiSimModem::AddTlv(tlvs, 0x10, {uint8_t(i), uint8_t(i >> 8), 0, 0});
    // Every seventh report, starting with the first, carries the extra TLV, 143 in all. It must
    // not keep the count beside it from being read.
    if (i % 7 == 0) modemsim::QmiSimModem::AddTlv(tlvs, 0x7E, {1, 2, 3});
    sim.InjectIndication(1, 0x0001, tlvs);
  }
  sim.Unplug();
  ASSERT_TRUE(PumpUntil([&] { return !QmiDeviceManager::Instance().IsConnected() && !glue.m_qmiConnectionPage.IsSessionUp(); }));
  Settle();
  // Nothing may stay queued, not even the notices overtaken by the unplug.
  EXPECT_EQ(glue.PendingNotices(), 0u);
  EXPECT_EQ(window.states.back(), 2);
  EXPECT_TRUE(window.boxes.empty());
  // Every report that arrived before the unplug reached the page, in order.
  for (size_t i = 1; i < window.uploads.size(); ++i) EXPECT_LT(window.uploads[i - 1], window.uploads[i]);
}

TEST_F(NdisFixture, ARenamedAdapterIsFollowedAndCheckedAgain) {
  ASSERT_TRUE(sim.SetAdapterFriendlyName("Acme Adapter"));
  // The page learns the new name from a notice; the test does not call OnAdapterList itself.
  ASSERT_TRUE(PumpUntil([&] { return glue.m_qmiConnectionPage.GetAdapterName() == "Acme Adapter"; }));
  EXPECT_EQ(glue.IsNdisDeviceReady(), 0);
  // The known adapter name with " #2" appended must be accepted, whereas the unrelated name above
  // left the device not ready.
  ASSERT_TRUE(sim.SetAdapterFriendlyName(std::string(kAdapter) + " #2"));
  ASSERT_TRUE(PumpUntil([&] { return glue.m_qmiConnectionPage.GetAdapterName() == std::string(kAdapter) + " #2"; }));
  glue.ConnectQmiDevice(glue.m_qmiConnectionPage.GetAdapterName());
  ASSERT_TRUE(PumpUntil([&] { return QmiDeviceManager::Instance().IsConnected() && glue.IsNdisDeviceReady() == 1; }));
}

// The requests go straight to the glue and not through the profiles page, which must pick up their
// identities all the same.
TEST_F(NdisFixture, ProfileRequestsSentByAnyCallerAreFollowed) {
  CreateLogFile();
  ConnectDevice();
  CQmiProfilesPage& profiles = glue.m_qmiProfilesPage;
  // The device connect has already asked for the list, so later counts are compared with this one.
  const size_t lists = sim.RequestCount(1, 0x002A);
  // Create: the new profile's identity comes with the response.
  ASSERT_NE(glue.SendQmiRequest("QMI_WDS_CREATE_PROFILE_REQ{ProfileType 0 ProfileName Work ApnName work}"), 0);
  // Index 3 does not occur in the request; it comes from the modem's successful response.
  ASSERT_TRUE(PumpUntil([&] { return profiles.GetLastProfileIndex() == 3; }));
  EXPECT_EQ(profiles.GetLastProfileType(), 0);
  // Profile settings, then default settings: the echo keeps the index.
  ASSERT_NE(glue.SendQmiRequest("QMI_WDS_GET_PROFILE_SETTINGS_REQ{ProfileType 0 ProfileIndex 2}"), 0);
  // The index changes from 3 to 2, which shows that the settings request was recorded.
  ASSERT_TRUE(PumpUntil([&] { return profiles.GetLastProfileIndex() == 2; }));
  ASSERT_NE(glue.SendQmiRequest("QMI_WDS_GET_DEFAULT_SETTINGS_REQ{ProfileType 0}"), 0);
  // The index is expected to stay the same, so there is no change to wait for.
  Settle();
  EXPECT_EQ(profiles.GetLastProfileIndex(), 2);
  // Delete: a success asks for the list again; a failure (no such profile)
  // is logged and asks for nothing.
  ASSERT_NE(glue.SendQmiRequest("QMI_WDS_DELETE_PROFILE_REQ{ProfileType 0 ProfileIndex 3}"), 0);
  ASSERT_TRUE(PumpUntil([&] { return sim.RequestCount(1, 0x002A) == lists + 1; }));
  ASSERT_NE(glue.SendQmiRequest("QMI_WDS_DELETE_PROFILE_REQ{ProfileType 0 ProfileIndex 9}"), 0);
  ASSERT_TRUE(PumpUntil([&] { return !LogFileText().empty(); }));
  Settle();
  EXPECT_EQ(LogFileText(), "Error: WDSDeleteProfileReq failed with error 'Invalid Profile'.");
  // Still one more than at the start: the failed delete added no list request.
  EXPECT_EQ(sim.RequestCount(1, 0x002A), lists + 1);
  EXPECT_EQ(profiles.GetLastProfileIndex(), 9);  // the echo came first
}
