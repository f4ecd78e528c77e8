// The main window's QMI notice dispatch: the response table (success and
// failure of every key), echoes, indications, unlisted messages, texts,
// device statuses, the log file, and notices pushed from several threads.
#include <thread>

#include "ndis/tests/NdisFixture.h"
#include "qmi/framework/MessageFactory.h"
#include "qmi/framework/RefCounted.h"

using namespace ndistest;

namespace {

// The service travels beside the bytes and must be set before the factory reads the buffer,
// because an id alone does not name a message: 0x0020 is WDSStartNetworkInterfaceReq under service
// 1, DMSGetDeviceCapReq under 2 and NASGetSignalStrengthReq under 3.
RefPtr<QmiMessage> Received(uint8_t service, const std::vector<uint8_t>& sdu) {
  MsgBuf buf(sdu.data(), static_cast<int32_t>(sdu.size()));
  buf.SetServiceType(service);
  return RefPtr<QmiMessage>(MessageFactory::Instance().CreateFromMsgBuf(buf));
}

// Drives the glue without starting the message manager or a modem. Notices go straight into
// OnNotice, wait in the glue's queue, and take effect when Drain calls OnQmiNotice on the test
// thread, so a test decides exactly when handling happens.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    glue.m_qmiDeviceInfoPage.SetLogHook([this](const std::string& text, int flag) { log.push_back({text, flag}); });
    // A fixed clock makes the trace text predictable. The fields print without zero padding, so
    // this value appears as "Time: 9:5:7.42".
    glue.SetTimeSource([] { return CQmiClientGlue::LocalTime{9, 5, 7, 42}; });
    glue.Init();
  }
  // Queues only; expectations about the log, the window or the file hold after a Drain.
  void Push(RefPtr<Notice> notice) {
    NoticeSubject& subject = MessageManager::Instance();
    glue.OnNotice(subject, notice);
  }
  void PushMessage(const RefPtr<QmiMessage>& m) { Push(RefPtr<Notice>(new RefCounted<MessageNotice>(m))); }
  void PushStatus(uint8_t status, std::vector<std::string> adapters, const std::string& text = "Status.\n\n") {
    Push(RefPtr<Notice>(new RefCounted<StatusNotice>(text, status, std::move(adapters))));
  }
  // OnQmiNotice takes one notice per call, and the fake window merely counts posts, so the loop
  // stands in for the window's message handler.
  void Drain() {
    while (glue.PendingNotices() > 0) glue.OnQmiNotice();
  }
  // Leaves out the trace, which arrives with flag 2 for handled messages, so a test can count the
  // error entries alone.
  std::vector<LogEntry> Flag0() {
    std::vector<LogEntry> out;
    for (auto& e : log)
      if (e.flag == 0) out.push_back(e);
    return out;
  }
  std::filesystem::path LogFile() { return dir.path / CQmiClientGlue::kLogFileName; }
  // Binary mode keeps the \r\n pairs that several tests compare. A missing file reads as an empty
  // string, so callers need no separate case for it.
  std::string LogFileText() {
    std::ifstream in(LogFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The directory and the window stand before the glue because members are initialised in
  // declaration order and the glue's initialiser uses both.
  testsupport::TempDir dir{"ndis-dispatch"};
  FakeWindow window;
  CQmiClientGlue glue{window, dir.path.string()};
  std::vector<LogEntry> log;
};

// One failure case: service and id together are the key, name is the text expected in the error
// line (the request's name, even for a response), and logged tells whether that line also goes to
// the log file.
struct Row {
  uint8_t service;
  uint16_t id;
  const char* name;
  bool logged;
};
const Row kResponses[] = {
    {1, 0x0001, "WDSSetEventReportReq", false},     {1, 0x0002, "WDSAbortReq", true},
    {1, 0x0020, "WDSStartNetworkInterfaceReq", true}, {1, 0x0021, "WDSStopNetworkInterfaceReq", true},
    {1, 0x0023, "WDSGetCurrentChannelRateReq", false}, {1, 0x0027, "WDSCreateProfileReq", true},
    {1, 0x0028, "WDSModifyProfileSettingsReq", true}, {1, 0x0029, "WDSDeleteProfileReq", true},
    {1, 0x002A, "WDSGetProfileListReq", false},     {1, 0x002B, "WDSGetProfileSettingsReq", true},
    {1, 0x002C, "WDSGetDefaultSettingsReq", true},  {2, 0x0001, "DMSSetEventReportReq", false},
    {2, 0x0020, "DMSGetDeviceCapReq", false},       {2, 0x0021, "DMSGetDeviceMfrReq", false},
    {2, 0x0022, "DMSGetDeviceModelIdReq", false},   {2, 0x0023, "DMSGetDeviceRevIdReq", false},
    {2, 0x0024, "DMSGetMsisdnReq", false},          {2, 0x0025, "DMSGetDeviceSerialNumbersReq", false},
    {2, 0x0026, "DMSGetPowerStateReq", false},      {3, 0x0002, "NASSetEventReportReq", false},
    {3, 0x0020, "NASGetSignalStrengthReq", false},  {3, 0x0024, "NASGetServingSystemReq", false},
};

}  // namespace

TEST_F(Dispatch, EveryFailedResponseWritesItsLineAndOnlyLoggedOnesReachTheFile) {
  // The second pass shows that the glue writes to a log file that is already there but does not
  // create one.
  for (bool fileExists : {true, false}) {
    std::filesystem::remove(LogFile());
    if (fileExists) std::ofstream(LogFile()).flush();
    for (const Row& row : kResponses) {
      log.clear();
      window.states.clear();
      // The file is not emptied between rows, so the check below compares against what earlier
      // rows left in it.
      const std::string before = LogFileText();
      // Transaction 7, result 1 (failure) and error 15, which the glue prints as 'Out Of Call'.
      auto m = Received(row.service, modemsim::QmiSimModem::Response(7, row.id, 1, 15, {}));
      ASSERT_TRUE(m) << row.name;
      PushMessage(m);
      Drain();
      const std::string line = std::string("Error: ") + row.name + " failed with error 'Out Of Call'.";
      ASSERT_EQ(Flag0().size(), 1u) << row.name;
      EXPECT_EQ(Flag0()[0].text, line + "\n\n");
      // The file gets the bare line, without the two line breaks that the on-screen entry carries.
      EXPECT_EQ(LogFileText(), before + (row.logged && fileExists ? line : "")) << row.name;
      EXPECT_FALSE(std::filesystem::exists(LogFile()) && !fileExists);
      // A failed start marks the connection page down; no other failure posts.
      EXPECT_EQ(window.states, row.id == 0x0020 && row.service == 1 ? std::vector<int>{2} : std::vector<int>{})
          << row.name;
    }
  }
}

// Pins the file format for failures: no separator is written after a line, so the second "Error:"
// follows the first full stop directly.
TEST_F(Dispatch, TwoLoggedFailuresRunTogetherOnOneLine) {
  std::ofstream(LogFile()).flush();
  PushMessage(Received(1, modemsim::QmiSimModem::Response(1, 0x0002, 1, 15, {})));
  PushMessage(Received(1, modemsim::QmiSimModem::Response(2, 0x0021, 1, 9, {})));
  Drain();
  EXPECT_EQ(LogFileText(),
            "Error: WDSAbortReq failed with error 'Out Of Call'.Error: WDSStopNetworkInterfaceReq failed with error "
            "'Invalid Handle'.");
}

TEST_F(Dispatch, UnlistedResponsesAreLoggedAndOtherEchoesGiveNothing) {
  std::ofstream(LogFile()).flush();
  // Id 0x0022 is not in the table and prints as decimal 34. The result is 0, so the entry comes
  // from the unknown id and not from a failure.
  PushMessage(Received(1, modemsim::QmiSimModem::Response(3, 0x0022, 0, 0, {0x01, 0x01, 0x00, 0x02})));
  Drain();
  const std::string entry = "Error: Unknown message type received:\n  Service Type: WDS\n  Control Type: 2\n"
                            "  Message Type: 34\n\n";
  ASSERT_EQ(Flag0().size(), 1u);
  EXPECT_EQ(Flag0()[0].text, entry);
  // Unlike a failure line, this entry reaches the file whole, trailing blank line included, with
  // each \n turned into \r\n.
  EXPECT_EQ(LogFileText(), "Error: Unknown message type received:\r\n  Service Type: WDS\r\n  Control Type: 2\r\n"
                           "  Message Type: 34\r\n\r\n");
  log.clear();
  // A message built from request text plays the echo of a sent request. It is unlisted too, yet
  // unlike the response above it yields no error entry.
  PushMessage(RefPtr<QmiMessage>(MessageFactory::Instance().CreateFromString("QMI_WDS_RESET_REQ{}")));
  Drain();
  EXPECT_TRUE(Flag0().empty());
  ASSERT_EQ(log.size(), 1u);  // the trace only
  EXPECT_EQ(log[0].flag, 2);
}

TEST_F(Dispatch, TheTraceIsExactAndMasksThePassword) {
  auto m = RefPtr<QmiMessage>(MessageFactory::Instance().CreateFromString(
      "QMI_WDS_START_NETWORK_INTERFACE_REQ\n{\n  TechPref 1\n  ApnName internet\n  AuthPref 1\n  Username u\n"
      "  Password hunter2\n}"));
  ASSERT_TRUE(m);
  PushMessage(m);
  Drain();
  ASSERT_EQ(log.size(), 1u);
  // The expected trace is built from the message's own printing, so the comparison covers the
  // heading, the order of the two parts and the closing line break.
  std::ostringstream printed;
  m->Print(printed);
  m->PrintMsgBuf(printed);
  EXPECT_EQ(log[0].text, "Time: 9:5:7.42\nTransaction Id: " + std::to_string(m->GetTransactionId()) + "\n\n" +
                             printed.str() + "\n");
  // Needed besides the equality above, which would still hold if Print showed the password on both
  // sides.
  EXPECT_EQ(log[0].text.find("hunter2"), std::string::npos);
  // Handling the echo of a start request also leaves its transaction id on the connection page as
  // the pending start.
  EXPECT_EQ(glue.m_qmiConnectionPage.GetPendingStartTxId(), m->GetTransactionId());
}

TEST_F(Dispatch, StatusKindsAndTheAdapterNameCheck) {
  std::ofstream(LogFile()).flush();
  // The file field is what the log file must hold after the case: nothing when the adapter passes,
  // the refused adapter's name, or the notice text when the list is empty.
  struct Case {
    std::vector<std::string> adapters;
    int ready;
    std::string file;
  } cases[] = {
      {{"HSDPA Wireless Ethernet Adapter 7002 #2"}, 1, ""},
      {{"hspa wireless ethernet adapter 7002"}, 1, ""},
      {{"Qualcomm Wireless Ethernet Adapter 7002", "Other"}, 1, ""},
      {{"Zeta Adapter"}, 1, ""},  // ordered after the shortest name: passes
      {{"Acme Adapter"}, 0, "Acme Adapter"},
      {{}, 0, "Attached Network Adapters.\r\n\r\n"},
  };
  for (const auto& c : cases) {
    // Emptied per case, so c.file is compared with this case's output alone.
    std::ofstream(LogFile(), std::ios::trunc).flush();
    // A refused adapter clears the ready flag. Without this step a later case expecting 0 could
    // pass on the value left by the one before.
    PushStatus(1, {});  // ready again
    PushStatus(0, c.adapters, "Attached Network Adapters.\n\n");
    Drain();
    EXPECT_EQ(glue.IsNdisDeviceReady(), c.ready) << (c.adapters.empty() ? "" : c.adapters[0]);
    EXPECT_EQ(LogFileText(), c.file);
  }
  EXPECT_EQ(CQmiClientGlue::AdapterText({}), "Attached Network Adapters: \nNone Detected\n\n");
  EXPECT_EQ(CQmiClientGlue::AdapterText({"A", "B"}), "Attached Network Adapters: \nA\nB\n\n");

  // 2 clears the flag and ends the cursor; 3 leaves the flag; 4 clears it
  // and leaves the cursor.
  window.cursorEnded = 0;
  PushStatus(1, {});
  PushStatus(3, {});
  Drain();
  EXPECT_EQ(glue.IsNdisDeviceReady(), 1);
  EXPECT_EQ(window.cursorEnded, 2);
  PushStatus(4, {"Left"}, "Detached.\n");
  Drain();
  EXPECT_EQ(glue.IsNdisDeviceReady(), 0);
  EXPECT_EQ(window.cursorEnded, 2);
  // The adapter list sent with status 4 is not taken as the current name: "Left" does not show up
  // here.
  EXPECT_EQ(glue.m_qmiConnectionPage.GetAdapterName(), "");
  std::ofstream(LogFile(), std::ios::trunc).flush();
  PushStatus(2, {}, "Failed.\n");
  PushStatus(9, {});
  Drain();
  EXPECT_EQ(window.cursorEnded, 3);
  // Status 2 writes its own text with \r\n, while the unknown status 9 writes a fixed line without
  // a break. The cursor count rose by one for the pair, from status 2.
  EXPECT_EQ(LogFileText(), "Failed.\r\nError: Unknown device notice received.");
}

// Both texts reach the log hook with their flags; the flag decides only whether a message box
// appears as well.
TEST_F(Dispatch, TextNoticesShowOnlyFlagZero) {
  Push(RefPtr<Notice>(new RefCounted<TextNotice>("shown\n", 0)));
  Push(RefPtr<Notice>(new RefCounted<TextNotice>("logged\n", 1)));
  Drain();
  EXPECT_EQ(window.boxes, std::vector<std::string>{"shown\n"});
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].flag, 1);
}

TEST_F(Dispatch, NoticesFromSeveralThreadsAreHandledInPushOrder) {
  // Each thread pushes status notices whose text names it and its count;
  // the glue must hand them on in the order in which they were queued.
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::string> pushed;
  std::mutex pushedMutex;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string text = std::to_string(t) + ":" + std::to_string(i);
        // The lock spans both the push and the record. If it covered the record alone, two threads
        // could queue in one order and record in the other, and the final comparison would fail at
        // random.
        std::lock_guard<std::mutex> lock(pushedMutex);  // the push order is the order recorded here
        // Status 3 hands its text to the log hook unchanged, so the entries can be compared
        // directly with the recorded texts.
        PushStatus(3, {}, text);
        pushed.push_back(text);
      }
    });
  std::vector<std::string> handled;
  // Replaces the hook from SetUp before the first OnQmiNotice call, so all 4 * 200 = 800 texts
  // land in handled.
  glue.m_qmiDeviceInfoPage.SetLogHook([&](const std::string& text, int) { handled.push_back(text); });
  while (handled.size() < kThreads * kEach) {
    if (glue.PendingNotices() == 0) {
      std::this_thread::yield();
      continue;
    }
    glue.OnQmiNotice();
  }
  // Joining comes before the comparison because the last notice can be handled before its thread
  // has recorded it in pushed. After the join, pushed can be read without the lock.
  for (auto& th : threads) th.join();
  EXPECT_EQ(handled, pushed);
  // The window is posted to once per queued notice, with no merging of posts while earlier notices
  // still wait.
  EXPECT_EQ(window.posts.load(), kThreads * kEach);
  EXPECT_EQ(glue.OnQmiNotice(), 0);  // an empty queue: nothing to do
}

// Every listed response with result 0, as the simulated modem answers the
// request: no failure line, nothing in the log file, and the call's effect
// where it has one that can be seen.
TEST_F(NdisFixture, EveryListedResponseWithResultZeroMakesItsCall) {
  // The file must exist, or the empty-file check at the end would prove nothing, since the glue
  // does not create it.
  CreateLogFile();
  ConnectDevice();
  struct Row {
    const char* request;
    std::function<bool()> effect;  // null: the call has nothing to see
  };
  CQmiConnectionPage& page = glue.m_qmiConnectionPage;
  // Order matters: the create must yield profile index 3, which the later modify and delete name,
  // and the session begun by the start request stays up until the stop after the loop.
  const Row rows[] = {
      {"QMI_WDS_SET_EVENT_REPORT_REQ{ReportChannelRate 1}", nullptr},
      {"QMI_WDS_START_NETWORK_INTERFACE_REQ{TechPref 1}",
       [&] { return page.IsSessionUp() && glue.m_qmiStatisticsPage.IsReporting(); }},
      {"QMI_WDS_GET_CURRENT_CHANNEL_RATE_REQ{}", nullptr},
      {"QMI_WDS_GET_PROFILE_LIST_REQ{}", nullptr},
      {"QMI_WDS_CREATE_PROFILE_REQ{ProfileType 0 ProfileName X ApnName x}",
       [&] { return glue.m_qmiProfilesPage.GetLastProfileIndex() == 3; }},
      {"QMI_WDS_MODIFY_PROFILE_SETTINGS_REQ{ProfileType 0 ProfileIndex 3 ApnName y}", nullptr},
      {"QMI_WDS_GET_PROFILE_SETTINGS_REQ{ProfileType 0 ProfileIndex 1}", nullptr},
      {"QMI_WDS_GET_DEFAULT_SETTINGS_REQ{ProfileType 0}", nullptr},
      {"QMI_WDS_DELETE_PROFILE_REQ{ProfileType 0 ProfileIndex 3}", nullptr},
      {"QMI_DMS_SET_EVENT_REPORT_REQ{PowerStateReportMode 1}", nullptr},
      {"QMI_DMS_GET_DEVICE_CAP_REQ{}", nullptr},
      {"QMI_DMS_GET_DEVICE_MFR_REQ{}", nullptr},
      {"QMI_DMS_GET_DEVICE_MODEL_ID_REQ{}", nullptr},
      {"QMI_DMS_GET_DEVICE_REV_ID_REQ{}", nullptr},
      {"QMI_DMS_GET_MSISDN_REQ{}", nullptr},
      {"QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ{}", nullptr},
      {"QMI_DMS_GET_POWER_STATE_REQ{}", nullptr},
      {"QMI_NAS_SET_EVENT_REPORT_REQ{ReportSigStrength 1 RangeLimit -80}", nullptr},
      {"QMI_NAS_GET_SIGNAL_STRENGTH_REQ{}", nullptr},
      {"QMI_NAS_GET_SERVING_SYSTEM_REQ{}", nullptr},
  };
  for (const Row& row : rows) {
    const size_t before = Log().size();
    ASSERT_NE(glue.SendQmiRequest(row.request), 0) << row.request;
    // The echo's trace and the response's trace.
    ASSERT_TRUE(PumpUntil([&] { return Log().size() >= before + 2 && (!row.effect || row.effect()); })) << row.request;
    // Two new entries are enough to end the wait above, so this catches an error entry that
    // arrives shortly after them.
    Settle();
    for (size_t i = before; i < Log().size(); ++i)
      EXPECT_EQ(Log()[i].text.find("Error: "), std::string::npos) << row.request << "\n" << Log()[i].text;
  }
  // The stop of the session just started: state 2, reporting off.
  ASSERT_NE(glue.SendQmiRequest(page.BuildStopRequest()), 0);
  // The statistics check follows at once, so reporting must already be off when the session goes
  // down.
  ASSERT_TRUE(PumpUntil([&] { return !page.IsSessionUp(); }));
  EXPECT_FALSE(glue.m_qmiStatisticsPage.IsReporting());
  EXPECT_EQ(LogFileText(), "");
  EXPECT_TRUE(window.boxes.empty());
}
