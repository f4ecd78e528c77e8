// The main window's logic against the simulated modem: the dialog
// initialisation for each provisioning state, the port found later by
// timer 33, every unsolicited line form read back from the status labels,
// the calls held behind the gate, closing, power events, and bad input.

#include <unistd.h>

#include "core/mainwindow/tests/MainWindowFixture.h"
#include "messages/ModemSmsLists.h"

namespace {

using modemsim::Fault;
using platform::W;

class MainWindowLogicTest : public MainWindowFixture {};

TEST_F(MainWindowLogicTest, ProvisioningZeroInitialisesAndShowsTheNetwork) {
  Make();
  EXPECT_TRUE(InitDialog());
  EXPECT_TRUE(view.Called("hotkey"));
  EXPECT_TRUE(view.Called("full layout"));
  EXPECT_EQ(logic->Pin().m_nPinState.load(), CMainWindowLogic::kPinReady);
  EXPECT_FALSE(view.Called("select call"));  // the PIN state is ready
  EXPECT_EQ(logic->Status().m_bInitDone, 1);
  EXPECT_EQ(g_bCompactLayout.load(), 1);  // the window's full layout clears it
  EXPECT_FALSE(logic->TimerArmed(CMainWindowLogic::kTimerFindPort));
  EXPECT_FALSE(logic->TimerArmed(CMainWindowLogic::kTimerOperatorPoll));  // the operator is known
  // The network announced after the radio went on, and the queries.
  EXPECT_EQ(view.At(1131).picture, 232);  // signal 3
  EXPECT_EQ(view.At(1136).text, W("Orvo Net"));
  EXPECT_EQ(view.At(1138).picture, 249);  // network type 2
  EXPECT_EQ(view.At(1139).text, W(""));   // service status 2 has no text
  EXPECT_EQ(view.At(1134).picture, 242);  // not roaming
  EXPECT_EQ(view.At(1207).text, W("0 kbps"));
  EXPECT_EQ(view.At(1209).picture, 406);
  // Once the first initialisation ended the SIM lock is asked for.
  EXPECT_TRUE(Eventually([&] {
    auto c = sim.Commands();
    return std::find(c.begin(), c.end(), "AT+CLCK=\"SC\",2") != c.end();
  }));
}

TEST_F(MainWindowLogicTest, EveryLineFormReadBackFromTheLabels) {
  Make();
  ASSERT_TRUE(InitDialog());
  struct Row {
    const char* line;
    int label;
    int picture;
    const char* text;  // nullptr: not checked
  } rows[] = {
      {"+RSSI: 5", 1131, 234, nullptr},
      {"+RSSI: 0,1", 1131, 229, nullptr},
      {"+RSSI: 6", 1131, 242, nullptr},          // no signal: empty picture
      {"+RSSI: 6", 1136, 256, ""},                // and the operator text goes
      {"+RSSI: 2", 1136, 256, "Orvo Net"},
      {"Network status: 2,0", 1138, 241, nullptr},
      {"Network Service: 0", 1138, 240, nullptr},  // type 4
      {"Network Service: 5", 1138, 311, nullptr},
      {"Network Service: 9", 1138, 242, nullptr},  // no such service: type 0
      {"Roaming status: 1", 1134, 254, nullptr},
      {"Roaming status: 7", 1134, 242, nullptr},
      {"Current PLMN: \"Other Net\"", 1136, 256, "Other Net"},
      {"Current PLMN: \"\"", 1136, 256, ""},       // two quotes clear the name
      {"Current PLMN: \"Orvo Net\"", 1136, 256, "Orvo Net"},
      {"HANDSET_NOTIFY: 1", 1137, 246, nullptr},
      {"HANDSET_NOTIFY: 0", 1137, 242, nullptr},
      {"+HVPRIV: 1", 51272, 381, nullptr},
      {"+HVPRIV: 2", 51272, 381, nullptr},         // other values change nothing
      {"HANDSET_NOTIFY: 5,0", 51272, 242, nullptr},  // "5" wins: the call ended
      {"Srv status: 0", 1139, 256, "string 387"},
      {"Srv status: 0", 1138, 242, nullptr},       // out of service: empty technology
      {"Srv status: 0", 1136, 256, ""},
      {"Srv status: 1", 1139, 256, "string 388"},
      {"Srv status: 2", 1136, 256, "Orvo Net"},
      {"+QCPDSI: 1", 1139, 256, ""},               // the data service shows nothing
      {"SIM_READY: 1", 1139, 256, ""},
      {"Programming Successful", 1139, 256, ""},   // no activation call: nothing
  };
  for (const Row& r : rows) {
    Inject(r.line);
    SCOPED_TRACE(r.line);
    Label l = view.At(r.label);
    EXPECT_EQ(l.picture, r.picture);
    if (r.text) {
      EXPECT_EQ(l.text, W(r.text));
    }
  }
  EXPECT_EQ(logic->Status().m_nQcpdsi.load(), 1);
  EXPECT_EQ(logic->Status().m_nRoamStatus.load(), 7);
  Inject("Network Service: 3");
  EXPECT_EQ(logic->Status().m_nNetworkClass.load(), 2);
  EXPECT_EQ(logic->Status().m_nNetworkService.load(), 3);
  // The readiness notices.
  Inject("+CSMSS: 0");
  EXPECT_EQ(logic->Status().m_nSmsStorageState.load(), 0);
  Inject("+CPBSS: 1");
  EXPECT_EQ(logic->Status().m_nPbStorageState.load(), 1);
}

TEST_F(MainWindowLogicTest, BadInputNeverCrashesAndShowsTheEmptyPicture) {
  Make();
  ASSERT_TRUE(InitDialog());
  sim.WriteRaw(std::string("\r\n\x01\xfe" "garbage\0\x7f", 12) + "\r\xff\r\n");
  Inject("+RSSI: 99999999999999999");
  EXPECT_EQ(view.At(1131).picture, 242);
  Inject("+RSSI: -3");
  EXPECT_EQ(view.At(1131).picture, 242);
  Inject("Network Service: -2147483648");
  EXPECT_EQ(view.At(1138).picture, 242);
  Inject("Current PLMN: \"" + std::string(1000, 'n') + "\"");
  EXPECT_EQ(logic->Status().OperatorName().size(), 127u);
  Inject("Network status: ");
  Inject("Srv status: x");
  EXPECT_EQ(view.At(1139).text, W("string 387"));  // no digits read as 0
  // A flood of indicators: each one handled, the last one shown.
  for (int i = 0; i < 300; ++i) logic->PostIndicator(i % 20 - 2, i * 7919);
  logic->PostIndicator(0, 6);
  Drain();
  EXPECT_EQ(view.At(1131).picture, 242);
}

TEST_F(MainWindowLogicTest, CallTextIsPostedWhileTheWindowWaits) {
  Make();
  ASSERT_TRUE(InitDialog());
  // The window is busy (as in a blocking exchange): the parse thread still
  // handles the line after "+CDTEXT:".
  auto release = platform::Event::Create(true, false);
  platform::UiThread().Post([release] { release->Wait(20000); });
  sim.Inject("+CDTEXT: \"Alice Smith\",5");
  sim.Inject("+RSSI: 1");
  EXPECT_TRUE(Eventually([&] { return logic->Status().m_nSignalLevel.load() == 1; }));
  release->Set();
  Drain();
  std::lock_guard<std::mutex> l(view.m);
  EXPECT_NE(std::find(view.texts.begin(), view.texts.end(), W("cdtext:Alice")), view.texts.end());
}

TEST_F(MainWindowLogicTest, RingAndCallerIdWaitBehindTheGate) {
  Make();
  ASSERT_TRUE(InitDialog());
  dispatcher.UiGate()->Reset();
  sim.Inject("RING");
  sim.Inject("+CLIP: \"+1 (555) 0100\",145");
  EXPECT_TRUE(Eventually([&] { return logic->m_bIncomingCall.load() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(view.popups.load(), 0);  // held
  dispatcher.UiGate()->Set();
  EXPECT_TRUE(Eventually([&] { return view.popups.load() == 2; }));
  // The caller's number closes a flash message's pop-up, not the notice.
  Drain();
  EXPECT_TRUE(view.Called("flash message closed"));
  EXPECT_FALSE(view.Called("notice closed"));
  const std::string log = CallLog();
  EXPECT_NE(log.find(",      CLIP1  \r\n\r\n"), std::string::npos);
  EXPECT_NE(log.find(",      +CLIP: \"+1 (555) 0100\",145,      +15550100,      CLIP2  m_blIsInCalling: 0 \r\n\r\n"),
            std::string::npos)
      << log;
  // A call that ends clears the flag.
  Inject("NO CARRIER");
  EXPECT_EQ(logic->m_bIncomingCall.load(), 0);
}

TEST_F(MainWindowLogicTest, HandsetTwoHangsUpACallOrAnswersTheRingingOne) {
  Make();
  ASSERT_TRUE(InitDialog());
  // Neither a call nor a pop-up: nothing.
  Inject("HANDSET_NOTIFY: 2");
  EXPECT_FALSE(view.Called("hang up"));
  EXPECT_FALSE(view.Called("answer"));
  // Ringing: the pop-up closes and the call page answers. The view is set
  // on the window's thread, where the handler reads it.
  OnUi([&] { view.popupOpen = true; });
  logic->m_bCallPopupShown = 1;
  Inject("HANDSET_NOTIFY: 2");
  EXPECT_TRUE(view.Called("answer"));
  EXPECT_FALSE(view.popupOpen);
  EXPECT_EQ(logic->m_bCallPopupShown.load(), 0);
  EXPECT_FALSE(view.Called("hang up"));
  // During a call: the call page hangs up, an open pop-up (a waiting
  // call) stays.
  OnUi([&] {
    view.inCall = true;
    view.popupOpen = true;
  });
  Inject("HANDSET_NOTIFY: 2");
  EXPECT_TRUE(view.Called("hang up"));
  EXPECT_TRUE(view.popupOpen);
  view.inCall = false;
}

TEST_F(MainWindowLogicTest, ARingThatWaitedWhileTheCallEndedRaisesNoPopup) {
  Make();
  ASSERT_TRUE(InitDialog());
  dispatcher.UiGate()->Reset();
  sim.Inject("RING");
  sim.Inject("+CLIP: \"5550100\",129");
  EXPECT_TRUE(Eventually([&] { return logic->m_bIncomingCall.load() == 1; }));
  // The far end hangs up while both lines wait behind the gate.
  Inject("HANDSET_NOTIFY: 5");
  EXPECT_EQ(logic->m_bIncomingCall.load(), 0);
  dispatcher.UiGate()->Set();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Drain();
  EXPECT_EQ(view.popups.load(), 0);
  EXPECT_EQ(logic->m_bIncomingCall.load(), 0);
  // The next call rings as before.
  Inject("RING");
  EXPECT_TRUE(Eventually([&] { return view.popups.load() == 1; }));
}

TEST_F(MainWindowLogicTest, ARingWaitingForAWindowThatGoesEnds) {
  Make();
  ASSERT_TRUE(InitDialog());
  // The user-interface thread is stuck; the window then goes.
  auto release = platform::Event::Create(true, false);
  platform::UiThread().Post([release] { release->Wait(20000); });
  sim.Inject("RING");
  EXPECT_TRUE(Eventually([&] { return logic->m_bIncomingCall.load() == 1; }));
  logic->WindowGone();
  logic->UnregisterAtHandlers();  // returns: the RING handler's wait ended
  release->Set();
  Drain();
  EXPECT_EQ(view.popups.load(), 0);  // the post found the window gone
}

TEST_F(MainWindowLogicTest, ProvisioningTwoOpensTheActivation) {
  sim.Update([](modemsim::AtModemState& s) { s.hmin = 2; });
  view.optionsPage = true;
  view.callPage = true;
  Make();
  EXPECT_TRUE(InitDialog());
  EXPECT_TRUE(view.Called("call buttons hidden"));
  EXPECT_TRUE(view.Called("select options"));
  EXPECT_TRUE(view.Called("activation"));
  EXPECT_TRUE(view.texts.empty());
}

TEST_F(MainWindowLogicTest, ProvisioningOneWithCountFourStaysOnTheOptionsPage) {
  sim.Update([](modemsim::AtModemState& s) {
    s.hmin = 1;
    s.hminCount = 4;
  });
  view.optionsPage = true;
  Make();
  EXPECT_FALSE(InitDialog());
  ASSERT_EQ(view.texts.size(), 1u);
  EXPECT_EQ(view.texts[0], W("Invalid MIN, Please contact service center!"));
  EXPECT_TRUE(view.Called("select options"));
  EXPECT_EQ(view.ended.load(), -1);
  EXPECT_FALSE(logic->TimerArmed(CMainWindowLogic::kTimerOperatorPoll));  // steps 16 to 18 skipped
}

// The locked modem ends the process: run in a child.
struct ExitingView : FakeView {
  void MessageBoxText(const platform::WString& t) override {
    std::fprintf(stderr, "box: %s\n", platform::WideToUtf8(t).c_str());
  }
  void EndProcess(int code) override { ::_exit(code); }
};

TEST_F(MainWindowLogicTest, ProvisioningOneWithCountFiveEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  sim.Update([](modemsim::AtModemState& s) {
    s.hmin = 1;
    s.hminCount = 5;
  });
  EXPECT_EXIT(
      {
        ASSERT_TRUE(port.Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true));
        ExitingView exiting;
        CMainWindowLogic child(&port, dispatcher, sink, exiting, {});
        sink.logic = &child;
        dispatcher.CreateAtDispatchEvents();
        dispatcher.StartThreads(&port, &child.m_bIncomingCall);
        platform::UiThread().PostAndWait([&] { child.InitDialog(); });
        std::fprintf(stderr, "still running\n");
        ::_exit(3);
      },
      ::testing::ExitedWithCode(0), "box: Modem locked, Please contact service center!");
}

TEST_F(MainWindowLogicTest, APortFoundLaterByTimer33) {
  portPresent = false;
  Make(false);
  view.callPage = true;
  EXPECT_TRUE(InitDialog());
  EXPECT_TRUE(logic->TimerArmed(CMainWindowLogic::kTimerFindPort));
  EXPECT_NE(logic->Pin().m_nPinState.load(), CMainWindowLogic::kPinReady);
  EXPECT_TRUE(view.Called("select call"));
  EXPECT_TRUE(view.Called("call controls off"));
  EXPECT_TRUE(sim.Commands().empty());
  portPresent = true;
  EXPECT_TRUE(Eventually([&] { return !logic->TimerArmed(CMainWindowLogic::kTimerFindPort); }, 20000));
  Drain();
  EXPECT_TRUE(view.Called("minimised"));
  // Ready once the SIM lock query that follows the initialisation is answered.
  EXPECT_TRUE(Eventually([&] { return port.GetState() == CModemPort::kReady; }));
  auto c = sim.Commands();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.front(), "ATE0");
}

TEST_F(MainWindowLogicTest, WithoutCallFeaturesTheCallStepsAndTheHandsetLabelAreSkipped) {
  Main_nCall = 0;
  portPresent = false;
  Make(false);
  view.callPage = true;  // even if asked, the logic does not go there
  EXPECT_TRUE(InitDialog());
  EXPECT_FALSE(view.Called("select call"));
  OnUi([&] { logic->OnStatusUpdate(9, 1); });
  EXPECT_EQ(view.At(1137).picture, 0);  // untouched
}

TEST_F(MainWindowLogicTest, OperatorPollUntilTheNameIsKnown) {
  sim.Update([](modemsim::AtModemState& s) { s.operatorName.clear(); });
  Make();
  ASSERT_TRUE(InitDialog());
  EXPECT_TRUE(logic->TimerArmed(CMainWindowLogic::kTimerOperatorPoll));
  sim.Update([](modemsim::AtModemState& s) { s.operatorName = "Late Net"; });
  EXPECT_TRUE(Eventually([&] { return !logic->TimerArmed(CMainWindowLogic::kTimerOperatorPoll); }, 20000));
  Drain();
  EXPECT_EQ(logic->Status().OperatorName(), "Late Net");
  auto c = sim.Commands();
  EXPECT_NE(std::find(c.begin(), c.end(), "AT+CAD?"), c.end());
  EXPECT_EQ(view.At(1131).picture, 232);
}

TEST_F(MainWindowLogicTest, ADroppedOperatorAnswerIsAbandonedAfterThirtySeconds) {
  Make();
  ASSERT_TRUE(InitDialog());
  sim.SetFault("AT+COPS?", Fault::Drop);
  EXPECT_TRUE(logic->Status().RequestOperator());  // returns at once
  EXPECT_EQ(port.GetState(), CModemPort::kCommandOutstanding);
  EXPECT_TRUE(Eventually([&] { return port.GetState() == CModemPort::kReady; }, 20000));
  EXPECT_EQ(logic->Status().Exchanger().Abandoned(), 1);
  EXPECT_EQ(logic->QueryCad(), CModemStatus::kAnswered);  // the port works again
  // An answered request is not abandoned later.
  EXPECT_TRUE(logic->Status().RequestOperator());
  EXPECT_TRUE(Eventually([&] { return port.GetState() == CModemPort::kReady; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1700));  // 34 s on the fast clock
  EXPECT_EQ(logic->Status().Exchanger().Abandoned(), 1);
}

TEST_F(MainWindowLogicTest, ClosingSendsTheExitCommandsInOrder) {
  Make();
  ASSERT_TRUE(InitDialog());
  // During a call the window stays.
  view.inCall = true;
  OnUi([&] { logic->OnClose(); });
  EXPECT_EQ(view.texts.back(), W("First Disconnect the call then close the dialer"));
  view.inCall = false;
  // Choice 0: nothing.
  view.exitChoice = 0;
  OnUi([&] { logic->OnClose(); });
  EXPECT_FALSE(view.Called("end dialog"));
  // While connected: message 227.
  view.exitChoice = 1;
  g_bNetConnected = 1;
  OnUi([&] { logic->OnClose(); });
  EXPECT_EQ(view.strings.back(), 227);
  EXPECT_FALSE(view.Called("end dialog"));
  g_bNetConnected = 0;
  sim.ClearCommands();
  OnUi([&] { logic->OnClose(); });
  EXPECT_TRUE(view.Called("end dialog"));
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CHV0;", "AT$PCONLINE=0", "AT+RF=0"}));
  EXPECT_EQ(logic->m_nExitChoice, 1);
}

TEST_F(MainWindowLogicTest, ClosingWithAClosedPortDoesNotWait) {
  portPresent = false;
  Make(false);
  platform::ManualClock manual;  // nothing may wait on it
  platform::SetClock(&manual);
  bool ok = false;
  OnUi([&] { ok = logic->PrepareExit(); });
  platform::SetClock(&fast);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(sim.Commands().empty());
  EXPECT_FALSE(view.Called("hidden"));
}

TEST_F(MainWindowLogicTest, AnOutstandingCommandIsWaitedForAtMostThirtySeconds) {
  Make();
  ASSERT_TRUE(InitDialog());
  sim.SetFault("AT+COPS?", Fault::Drop);
  sim.ClearCommands();
  // An exchange without a limit of its own.
  std::string c = "AT+COPS?\r";
  ASSERT_TRUE(port.Send(c.data(), static_cast<uint16_t>(c.size()), true));
  bool ok = false;
  OnUi([&] { ok = logic->PrepareExit(); });
  EXPECT_TRUE(ok);
  auto cmds = sim.Commands();
  EXPECT_EQ(cmds, (std::vector<std::string>{"AT+COPS?", "AT+CHV0;", "AT$PCONLINE=0", "AT+RF=0"}));
}

TEST_F(MainWindowLogicTest, SuspendClosesThePortAndResumeOpensItAgain) {
  Make();
  ASSERT_TRUE(InitDialog());
  Setup_nAllowSleep = 0;
  OnUi([&] { logic->OnSuspend(); });
  EXPECT_EQ(port.GetState(), CModemPort::kReady);
  Setup_nAllowSleep = 1;
  OnUi([&] { logic->OnSuspend(); });
  EXPECT_EQ(port.IsOpen(), 0);
  sim.ClearCommands();
  resumeResult = 1;
  // The application's wait reopens the port.
  ASSERT_TRUE(port.Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true));
  OnUi([&] { logic->OnResume(); });
  EXPECT_TRUE(view.Called("splash"));
  EXPECT_TRUE(view.Called("restored"));
  EXPECT_EQ(logic->Pin().m_nPinState.load(), CMainWindowLogic::kPinReady);
  auto c = sim.Commands();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.front(), "ATE0");
  // No modem after the resume: message 379 and the end.
  resumeResult = 0;
  OnUi([&] { logic->OnResume(); });
  EXPECT_EQ(view.strings.back(), 379);
  EXPECT_EQ(view.ended.load(), 0);
}

TEST_F(MainWindowLogicTest, HostMemoryFullFromTheParseThreadReturnsAtOnceInOrder) {
  Make();
  ASSERT_TRUE(InitDialog());
  auto gate = platform::Event::Create(true, false);
  std::mutex m;
  std::vector<bool> calls;
  logic->m_onHostMemoryFull = [&](bool full) {
    gate->Wait(20000);
    std::lock_guard<std::mutex> l(m);
    calls.push_back(full);
  };
  struct Ctx {
    CMainWindowLogic* logic;
  } ctx{logic.get()};
  // A handler on the parse thread that calls the host, as the store does
  // from an AT handler.
  dispatcher.SetAtHandler(21, [](void* c, const char (*)[kAtLineSize], uint16_t) {
    auto* l = static_cast<Ctx*>(c)->logic;
    l->SetHostMemoryFull(true);
    l->SetHostMemoryFull(false);
  }, &ctx);
  sim.Inject("+CUSD: 0");
  sim.Inject("+RSSI: 4");  // handled although the host call is still blocked
  EXPECT_TRUE(Eventually([&] { return logic->Status().m_nSignalLevel.load() == 4; }));
  EXPECT_EQ(logic->m_nHostMemoryCalls.load(), 0);
  gate->Set();
  EXPECT_TRUE(Eventually([&] { return logic->m_nHostMemoryCalls.load() == 2; }));
  std::lock_guard<std::mutex> l(m);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
  dispatcher.ClearAtHandler(21);
}

TEST_F(MainWindowLogicTest, UnreadIndicatorCountsTheModemListsToo) {
  Make();
  ASSERT_TRUE(InitDialog());
  EXPECT_EQ(view.At(1132).picture, 242);
  SmsRecord unread{};
  unread.m_nStatus = SMS_STATUS_REC_UNREAD;
  SetModemSmsCapacity(kModemListSm, 10);
  ASSERT_TRUE(AddModemSmsEntry(kModemListSm, 3, unread));
  SetModemSmsListsLoaded(true);
  OnUi([&] { logic->UpdateNewSmsIndicator(); });
  Drain();
  EXPECT_EQ(view.At(1132).picture, 235);
  // Not while the modem is not provisioned.
  logic->Status().m_nHMIN = 2;
  ClearModemSmsList(kModemListSm);
  OnUi([&] { logic->UpdateNewSmsIndicator(); });
  Drain();
  EXPECT_EQ(view.At(1132).picture, 235);
}

TEST_F(MainWindowLogicTest, RecheckOfTheProvisioningState) {
  Make();
  ASSERT_TRUE(InitDialog());
  sim.Update([](modemsim::AtModemState& s) { s.hmin = 2; });
  int r = -1;
  OnUi([&] { r = logic->OnRecheckMin(); });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(logic->Status().m_nHMIN.load(), 2);
  port.Close();
  OnUi([&] { r = logic->OnRecheckMin(); });
  EXPECT_EQ(r, 0);
}

}  // namespace
