// The modem initialisation and status queries against the simulated modem.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/atchannel/ModemStatus.h"
#include "core/atchannel/tests/AtChannelFixture.h"
#include "core/settings/Settings.h"
#include "platform/win32/Clock.h"

namespace {

using modemsim::Fault;

// Records the calls of the status object instead of showing anything. The calls can come from the
// thread running InitModem and from the dispatcher's threads, so the lists are guarded by the
// mutex and the flags are atomic.
struct FakeSink : IModemStatusSink {
  std::mutex m;
  std::vector<std::pair<int, int>> indicators;
  std::vector<int> boxes, shownBoxes, timers, connPage;
  std::vector<std::string> textBoxes;
  std::vector<platform::WString> splash;
  std::atomic<bool> splashUp{false}, restored{false};
  // Starts at -1 so that an exit code of 0 can be told from no call at all.
  std::atomic<int> ended{-1};

  void PostIndicator(int n, int v) override {
    std::lock_guard<std::mutex> l(m);
    indicators.emplace_back(n, v);
  }
  void PostMessageBox(int id) override {
    std::lock_guard<std::mutex> l(m);
    boxes.push_back(id);
  }
  void PostTextBox(const std::string& t) override {
    std::lock_guard<std::mutex> l(m);
    textBoxes.push_back(t);
  }
  void KillWindowTimer(int id) override {
    std::lock_guard<std::mutex> l(m);
    timers.push_back(id);
  }
  void PostToConnectionPage(int n) override {
    std::lock_guard<std::mutex> l(m);
    connPage.push_back(n);
  }
  void ShowMessageBox(int id) override {
    std::lock_guard<std::mutex> l(m);
    shownBoxes.push_back(id);
  }
  platform::WString LoadString(int id) override {
    // Message 254 is made longer than 31 characters on purpose; the test of the failed table step
    // needs a text that gets cut.
    if (id == 254) return platform::W("Handset query failed: this text is longer than thirty-one");
    return platform::WFormat("message %d", id);
  }
  void EnsureSplash() override { splashUp = true; }
  void SplashText(const platform::WString& t) override {
    std::lock_guard<std::mutex> l(m);
    splash.push_back(t);
  }
  void DestroySplash() override { splashUp = false; }
  void PumpPaint() override {}
  void RestoreWindow() override { restored = true; }
  // Records the code and returns, so InitModem runs on after a fatal state and the test can look
  // at its result.
  void EndProcess(int code) override { ended = code; }
  // Searches the whole history, because a later text replaces an earlier one on the splash.
  bool SplashShowed(const platform::WString& t) {
    std::lock_guard<std::mutex> l(m);
    return std::find(splash.begin(), splash.end(), t) != splash.end();
  }
};

class ModemStatusTest : public AtChannelFixture {
 protected:
  void SetUp() override {
    AtChannelFixture::SetUp();
    dir = std::filesystem::temp_directory_path() / ("atchannel-status-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    savedDir = g_strAppDir;
    g_strAppDir = dir.string();
    // Cleared so that a ready flag of 1 after InitModem comes from this run and not from an
    // earlier test.
    g_bModemReady = 0;
  }
  void TearDown() override {
    // Slots 6 and 7 point at the status object: no notice may reach it once it is gone.
    dispatcher.StopThreads();
    // The status object was given the port and the dispatcher, so it goes before the base fixture
    // takes the channel down.
    status.reset();
    AtChannelFixture::TearDown();
    g_strAppDir = savedDir;
    std::filesystem::remove_all(dir);
  }
  // Gives the setting and the simulated modem the same network type before the channel opens. The
  // handlers are set after the status object is made, because they take its address. Tests call
  // this before they use status, which is null until then.
  void Open(const std::string& netType = "WCDMA") {
    platform::CopyToBuffer(Setup_sz3GType, std::size(Setup_sz3GType), platform::Utf8ToWide(netType));
    sim.Update([&](modemsim::AtModemState& s) {
      s.netType = netType;
      if (netType != "WCDMA") s.serial = "0x8050A4F2";
    });
    OpenChannel();
    status = std::make_unique<CModemStatus>(&port, dispatcher, sink);
    dispatcher.SetAtHandler(6, &CModemStatus::OnSmsStorageNotice, status.get());
    dispatcher.SetAtHandler(7, &CModemStatus::OnPbStorageNotice, status.get());
    status->BuildInitTable();
    status->ResetNetworkState();
  }
  std::string ActivationLog() {
    // Binary mode keeps the "\r\n" pairs that the tests search for. A missing log reads as an
    // empty string, so such a search fails.
    std::ifstream f(dir / CModemStatus::kActivationLog, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  std::filesystem::path dir;
  std::string savedDir;
  FakeSink sink;
  std::unique_ptr<CModemStatus> status;
};

// The full command sequence of a normal run, in order. Positions matter: the CDMA2000 test
// replaces index 11, AT+CNMI, and other tests take a final AT+CVMI? as the sign that the sequence
// reached its end. A step added before index 11 has to move that index too.
const std::vector<std::string> kInitCommands = {
    "ATE0",          "AT+RF=1",    "AT+CLVL=2",  "AT$HMIN?",         "AT$CSMSS?",        "AT$CPBSS?",
    "AT$HANDSET?",   "AT+COPS?",   "AT+CSQ",     "AT+CMGF=1",        "AT+CSDH=1",        "AT+CNMI=1,2,,1",
    "AT+CSCS=\"UCS2\"", "AT+GMR",  "AT+HMSGP=0,,,2", "AT+CSMP=,1,2,1,8", "AT+GSN",         "AT+MEID",
    "AT+MDN?",       "AT$PCONLINE=1", "AT+CVMI?"};

TEST_F(ModemStatusTest, InitialisationTranscriptWcdma) {
  Open("WCDMA");
  EXPECT_EQ(status->InitModem(), 1);
  EXPECT_EQ(sim.Commands(), kInitCommands);
  EXPECT_EQ(g_bModemReady.load(), 1);
  EXPECT_FALSE(status->QuietPortErrors());
  EXPECT_TRUE(dispatcher.UiGate()->IsSet());
  EXPECT_FALSE(sink.splashUp);
  EXPECT_EQ(status->m_nHMIN.load(), 0);
  EXPECT_EQ(status->OperatorName(), "Orvo Net");
  EXPECT_EQ(status->m_nSignalLevel.load(), 3);
  EXPECT_EQ(status->m_strFirmwareVersion, platform::W("V1.0.2"));
  // The MEID step replaces the serial number (with its check digit) by its own answer.
  EXPECT_EQ(status->m_strDeviceId, platform::W("356938035643809"));
  EXPECT_EQ(status->m_strMdn, platform::W("5551230001"));
  EXPECT_EQ(status->m_strVoiceMailCount, "2");
  EXPECT_EQ(sink.connPage, (std::vector<int>{56}));
  EXPECT_EQ(sim.State().radioOn, true);
  EXPECT_EQ(sim.State().echo, false);
  // Compared as a whole, so order and repeats count: {7, 1} is expected twice. The pair {0, 3} has
  // the same 3 as the signal level above.
  std::vector<std::pair<int, int>> ind = {{9, 0}, {7, 1}, {0, 3}, {7, 1}, {16, 1}};
  EXPECT_EQ(sink.indicators, ind);
  EXPECT_NE(ActivationLog().find(",     $HMIN: 0,0,     m_nHMIN: 0\r\n\r\n"), std::string::npos);
}

TEST_F(ModemStatusTest, InitialisationTranscriptCdma2000) {
  const int32_t saved = Messages_nPreStor;
  // Set before Open, which builds the command table, and put back after the run, so the value
  // holds for both stages.
  Messages_nPreStor = 1;
  Open("CDMA2000");
  EXPECT_EQ(status->InitModem(), 1);
  Messages_nPreStor = saved;
  std::vector<std::string> expected = kInitCommands;
  expected[11] = "AT+CNMI=2,1,,1";
  EXPECT_EQ(sim.Commands(), expected);
  EXPECT_EQ(status->m_strDeviceId, platform::W("A1000009ABCDEF"));
}

TEST_F(ModemStatusTest, EchoAnsweredOnlyAtTheThirdTry) {
  Open();
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  // The first two ATE0 are swallowed and the third is answered, which makes two commands more than
  // the normal list.
  sim.SetFault("ATE0", Fault::Drop, 2);
  std::atomic<bool> done{false};
  int result = -1;
  // InitModem blocks until its waits end, and these follow the manual clock, so it needs a thread
  // of its own while this one moves the time.
  std::thread init([&] {
    result = status->InitModem();
    done = true;
  });
  // Time moves only while no answer is on its way (the port is not busy, or
  // the outstanding command is one the modem drops).
  while (!done) {
    auto cmds = sim.Commands();
    int dropped = static_cast<int>(std::count(cmds.begin(), cmds.end(), "ATE0"));
    // Up to the second ATE0 no answer can come, so time may run to the timeout. At the third, the
    // count is 3 and the clock stands still, or the answer on its way could be overtaken by the
    // timeout.
    bool waitingForDropped = port.GetState() == CModemPort::kCommandOutstanding && !cmds.empty() &&
                             cmds.back() == "ATE0" && dropped <= 2;
    if (port.GetState() == CModemPort::kReady || waitingForDropped) clock.Advance(50);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The join comes before result is read, since it is a plain int written by the other thread.
  init.join();
  EXPECT_EQ(result, 1);
  auto cmds = sim.Commands();
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "ATE0"), 3);
  EXPECT_EQ(cmds.size(), kInitCommands.size() + 2);
}

TEST_F(ModemStatusTest, ProvisioningOutcomes) {
  struct Row {
    // A count can raise state 0: with 7 it becomes 1, with 4 it stays 0. States 1 and 2 are kept
    // as reported, also with a count of 0.
    int state, count, expected;
  } rows[] = {{0, 0, 0}, {1, 5, 1}, {0, 7, 1}, {2, 0, 2}, {1, 0, 1}, {0, 4, 0}};
  Open();
  for (const Row& r : rows) {
    sim.Update([&](modemsim::AtModemState& s) {
      s.hmin = r.state;
      s.hminCount = r.count;
      // The previous row's run switched the echo off; turning it on again gives each run the same
      // start.
      s.echo = true;
    });
    EXPECT_EQ(status->InitModem(), 1);
    EXPECT_EQ(status->m_nHMIN.load(), r.expected) << r.state << "," << r.count;
    EXPECT_EQ(sink.ended.load(), -1);
  }
}

TEST_F(ModemStatusTest, FatalProvisioningStateTurnsTheRadioOffAndEnds) {
  sim.Update([](modemsim::AtModemState& s) { s.hmin = 3; });
  Open();
  EXPECT_EQ(status->InitModem(), 0);
  EXPECT_EQ(sink.ended.load(), 0);
  EXPECT_EQ(sink.shownBoxes, (std::vector<int>{442}));
  auto cmds = sim.Commands();
  ASSERT_GE(cmds.size(), 5u);
  // Index 4 directly follows AT$HMIN? at index 3, so the radio goes off before another setup step
  // is sent. AT+RF=1 had switched it on at index 1.
  EXPECT_EQ(cmds[4], "AT+RF=0");
  EXPECT_FALSE(sim.State().radioOn);
}

TEST_F(ModemStatusTest, ErrorToHminIsLoggedAndEndsTheWaitWithTheStateUnchanged) {
  Open();
  // A value other than the default reply's 0, so that an overwritten state would show up.
  status->m_nHMIN = 2;
  sim.SetFault("AT$HMIN?", Fault::Error);
  EXPECT_EQ(status->InitModem(), 1);
  EXPECT_EQ(status->m_nHMIN.load(), 2);
  EXPECT_NE(ActivationLog().find(",     ERROR,     m_nHMIN: 2\r\n\r\n"), std::string::npos);
  auto cmds = sim.Commands();
  // An ERROR answer ends the wait after one query, whereas a query left without an answer is
  // repeated.
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "AT$HMIN?"), 1);
}

TEST_F(ModemStatusTest, ProvisioningWaitEndsAfterSixtySeconds) {
  Open();
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  sim.SetFault("AT$HMIN?", Fault::Drop, 1000);
  std::atomic<bool> done{false};
  int result = -1;
  // Zero means not seen yet. The start is taken when AT$HMIN? first shows up as the latest
  // command, the end when another command has followed it.
  uint64_t checkStart = 0, checkEnd = 0;
  std::thread init([&] {
    result = status->InitModem();
    done = true;
  });
  while (!done) {
    auto cmds = sim.Commands();
    bool hmin = !cmds.empty() && cmds.back() == "AT$HMIN?";
    if (hmin && checkStart == 0) checkStart = clock.Ticks();
    if (!hmin && checkStart != 0 && checkEnd == 0) checkEnd = clock.Ticks();
    // Time may run during AT$HMIN? whatever the port state, because these queries are dropped and
    // no answer can be overtaken.
    if (port.GetState() == CModemPort::kReady || hmin) clock.Advance(50);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  init.join();
  EXPECT_EQ(result, 1);  // not a failure of the initialisation
  EXPECT_TRUE(sink.SplashShowed(u"MIN Check Failed!"));
  EXPECT_TRUE(sink.SplashShowed(u"Initializing.."));
  // Sixty seconds and the half-second notice, not the 40 repeated 30-second queries.
  EXPECT_LE(checkEnd - checkStart, 61000u);
  EXPECT_GE(checkEnd - checkStart, 60000u);
  // Every repeated query that timed out left the port ready for the next command.
  auto cmds = sim.Commands();
  EXPECT_GT(std::count(cmds.begin(), cmds.end(), "AT$HMIN?"), 1);
  EXPECT_EQ(cmds.back(), "AT+CVMI?");
}

TEST_F(ModemStatusTest, ReadinessAnnouncedLater) {
  // Both storages first report not ready, and the change is announced later through the handlers
  // in slots 6 and 7. There is no polling below, so both states must be 1 by the time InitModem
  // returns.
  sim.Update([](modemsim::AtModemState& s) {
    s.smsReady = 0;
    s.pbReady = 0;
    s.announceReady = true;
  });
  Open();
  EXPECT_EQ(status->InitModem(), 1);
  EXPECT_EQ(status->m_nSmsStorageState.load(), 1);
  EXPECT_EQ(status->m_nPbStorageState.load(), 1);
}

TEST_F(ModemStatusTest, FailedTableStepShowsItsTextCutTo31Characters) {
  Open();
  sim.SetFault("AT$HANDSET?", Fault::Drop);
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  std::atomic<bool> done{false};
  int result = -1;
  std::thread init([&] {
    result = status->InitModem();
    done = true;
  });
  while (!done) {
    auto cmds = sim.Commands();
    // The port is busy while AT$HANDSET? goes unanswered, so the clock has to move then as well,
    // or the timeout would not come.
    if (port.GetState() == CModemPort::kReady || (!cmds.empty() && cmds.back() == "AT$HANDSET?"))
      clock.Advance(50);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  init.join();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(sink.SplashShowed(platform::W("Handset query failed: this text")));
  auto cmds = sim.Commands();
  // The table stopped; identity and on-line steps still ran.
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "AT+COPS?"), 0);
  EXPECT_EQ(cmds.back(), "AT+CVMI?");
  // The gate has to open after a failed step too, or whatever waits on it would stay blocked.
  EXPECT_TRUE(dispatcher.UiGate()->IsSet());
}

TEST_F(ModemStatusTest, StatusQueries) {
  Open();
  // InitModem is not run in this test, so the echo is switched off by hand before the queries.
  ASSERT_EQ(status->SendEchoOff(), 0);
  sim.Update([](modemsim::AtModemState& s) {
    s.rssi = 99;
    s.operatorName = "";
    s.sysMode = 14;
    s.acqOrder = 2;
  });
  // With this state and an empty operator name, OperatorName gives a fixed text instead of an
  // empty one.
  status->m_nCadState = 1;
  EXPECT_EQ(status->QueryOperator(), 0);
  EXPECT_EQ(status->OperatorName(), "Orvo talvex nimb");
  EXPECT_EQ(status->QuerySignal(), 0);
  EXPECT_EQ(status->m_nSignalLevel.load(), 6);
  EXPECT_EQ(status->QuerySysConfig(), 0);
  EXPECT_EQ(status->m_nSysMode, 14);
  EXPECT_EQ(g_nNetModeChoice.load(), 1);
  EXPECT_TRUE(status->HangUpAll());
  sim.SetFault("AT+RF", Fault::Error);
  // The result is 0 although the modem answers ERROR, and the same holds for the message priority
  // below: 0 does not mean that the modem accepted the command.
  EXPECT_EQ(status->SetRadio(1), 0);
  sim.SetFault("AT+HMSGP", Fault::CmeError, 1, 3);
  EXPECT_EQ(status->SetMessagePriority(), 0);
  sim.SetFault("AT+MDN?", Fault::CmeError, 1, 10);
  // Passes if the query fails or leaves the number empty; success together with a number is what
  // must not follow a CME error.
  EXPECT_FALSE(status->QueryMdn() && !status->m_strMdn.empty());
  EXPECT_TRUE(status->RequestOperator());
  // RequestOperator returns before the answer is in, so the port has to be ready again before the
  // sink is checked.
  ASSERT_TRUE(Eventually([&] { return port.GetState() == CModemPort::kReady; }));
  std::lock_guard<std::mutex> l(sink.m);
  EXPECT_EQ(sink.boxes, (std::vector<int>{215}));
  EXPECT_EQ(sink.textBoxes, (std::vector<std::string>{"Message Priority Error!"}));
  EXPECT_EQ(sink.timers, (std::vector<int>{37}));
  // Signal 99: indicator 7 with 0; the name is known, so indicator 0 too.
  EXPECT_NE(std::find(sink.indicators.begin(), sink.indicators.end(), std::make_pair(7, 0)), sink.indicators.end());
}

TEST_F(ModemStatusTest, SenderOnTheParseThreadIsRefused) {
  Open();
  struct Ctx {
    CModemStatus* status;
    std::atomic<int> result{-1};
  } ctx{status.get()};
  // The handler runs on the thread that parses answers. A query waiting there would block the very
  // thread that has to deliver its answer, so it must be refused at once. The lambda captures
  // nothing; its state comes in through the context pointer.
  dispatcher.SetAtHandler(
      5,
      [](void* c, const char (*)[kAtLineSize], uint16_t) {
        auto* x = static_cast<Ctx*>(c);
        x->result = x->status->QuerySignal();
      },
      &ctx);
  sim.Inject("+RSSI: 2");
  ASSERT_TRUE(Eventually([&] { return ctx.result.load() != -1; }));
  EXPECT_EQ(ctx.result.load(), CModemStatus::kNotSent);
  EXPECT_EQ(status->QuerySignal(), 0);  // the channel goes on
}

}  // namespace
