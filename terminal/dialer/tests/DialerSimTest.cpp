// The dialer and the directory against the simulated modem's data calls on
// a real pseudo-terminal: connections, redials, the dial time-out's abort
// string, a cancel, the marked entries in turn, hang-up by the profile's
// strings, and the entries' passwords through edits and removals. Time runs
// ten times faster than real time (the modem's delays are real).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <functional>
#include <map>

#include "terminal/dialer/Dialer.h"
#include "terminal/mac/TickClock.h"
#include "terminal/tests/TempDir.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/DataModem.h"

namespace terminal::test {
namespace {

using modemsim::DataModem;

struct Ui : ITermUi {
  std::vector<std::string> log;
  void Beep(int n) override { log.push_back("beep" + std::to_string(n)); }
};

struct DialUi : IDialerUi {
  std::map<int, std::string> items;
  std::vector<std::string> log;
  bool confirmAnswer = true;
  SaveAnswer saveAnswer = SaveAnswer::kDontSave;
  std::function<void(EntryForm&)> fill;
  void OpenDialingWindow(const std::string& title) override { log.push_back("open " + title); }
  void SetDialingItem(int item, const std::string& text) override { items[item] = text; }
  std::string DialingItem(int item) override { return items[item]; }
  void CloseDialingWindow() override { log.push_back("close"); }
  bool EditEntry(EntryForm& form, bool, const std::function<bool(EntryForm&)>& accept) override {
    if (!fill) return false;
    fill(form);
    return accept(form);
  }
  bool Confirm(const std::string& text) override {
    log.push_back("ask " + text);
    return confirmAnswer;
  }
  SaveAnswer AskSaveEntry(const std::string& name) override {
    log.push_back("save? " + name);
    return saveAnswer;
  }
  void StopAlert(const std::string& text) override { log.push_back("alert " + text); }
};

struct Script : ILoginScript {
  std::vector<std::string> runs;
  bool RunScriptNamed(const std::string& name) override {
    runs.push_back(name);
    return true;
  }
};

// Each pass sleeps its ticks (scaled) and runs the test's hook.
struct Wait : IEventWait {
  std::function<void()> hook;
  bool WaitForEvent(uint32_t sleep) override {
    if (hook) hook();
    TickClock().Delay(std::max<uint32_t>(sleep, 1));
    return false;
  }
};

class DialerSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    SetTickClock(&clock);
    ASSERT_TRUE(sim.Start());
    sim.Update([](modemsim::AtModemState& s) { s.echo = true; });
    data.SetDialDelay(30);
    data.SetGuardTime(30);
    session = std::make_unique<TermSession>(ui, wait);
    dialer = std::make_unique<Dialer>(*session, dialUi);
    session->setDialer(dialer.get());
    dialer->setLoginScript(&script);
    StartOptions o;
    o.programFolder = dir / "program";
    o.prefsFolder = dir / "prefs";
    o.portPath = sim.AtPortPath();
    o.optionHeld = true;
    ASSERT_TRUE(session->Start(o));
    PrefsRec& p = session->settings().prefs;
    p.set_dialTimeout(2);
    p.set_redialDelay(1);
  }
  void TearDown() override {
    session->setDialer(nullptr);
    dialer.reset();
    session.reset();
    sim.Unplug();
    SetTickClock(nullptr);
  }
  // A new entry through the entry dialog; its row.
  int NewEntry(const std::string& name, const std::string& number, const std::string& password = "") {
    dialUi.fill = [&](EntryForm& f) {
      f.name = name;
      f.number = number;
      f.user = "joe";
      f.password = password;
      f.speed = 9600;
    };
    EXPECT_EQ(dialer->editEntry(-1), 0);
    bool found = false;
    return dialer->directory().findEntry(name, found);
  }
  std::string Screen() { return session->terminal().screen().Dump(); }

  TempDir dir;
  ScaledTickClock clock{10};
  modemsim::AtModem sim;
  DataModem data{sim};
  Ui ui;
  DialUi dialUi;
  Script script;
  Wait wait;
  std::unique_ptr<TermSession> session;
  std::unique_ptr<Dialer> dialer;
};

TEST_F(DialerSimTest, ConnectLowersTheSpeedStampsTheCallAndRunsTheEntrysScript) {
  const int row = NewEntry("Remote", "5551234");
  ASSERT_TRUE(dialer->selectEntry(row));
  EXPECT_EQ(dialer->RowTextsOf(row).lastCall, "-");
  data.QueueResult("CONNECT 2400");
  EXPECT_EQ(dialer->dial(0), 1);
  EXPECT_EQ(data.Dialed(), std::vector<std::string>{"5551234"});
  EXPECT_EQ(data.state(), DataModem::State::Online);
  EXPECT_EQ(session->connectionSpeed(), 2400u);
  EXPECT_EQ(script.runs, std::vector<std::string>{"Remote.qvs"});
  EXPECT_NE(Screen().find("CONNECT 2400 Remote"), std::string::npos) << Screen();
  EXPECT_EQ(dialUi.items[kDialCommandItem], "ATDT5551234\r");
  EXPECT_EQ(dialUi.log.front(), "open Remote");
  EXPECT_EQ(dialUi.log.back(), "close");
  EXPECT_NE(dialer->RowTextsOf(dialer->directory().current).lastCall, "-");

  // An entry without a number is a direct connection: no script, no dial.
  bool found = false;
  ASSERT_TRUE(dialer->selectEntry(dialer->directory().findEntry("Local", found)));
  EXPECT_EQ(dialer->dial(0), 1);
  EXPECT_EQ(dialer->lastResponse(), "Direct Connect");
  EXPECT_EQ(script.runs.size(), 1u);
  EXPECT_EQ(data.Dialed().size(), 1u);
}

TEST_F(DialerSimTest, BusyRedialsAfterTheDelay) {
  ASSERT_TRUE(dialer->selectEntry(NewEntry("Busy line", "777")));
  data.QueueResult("BUSY");
  data.QueueResult("NO ANSWER");
  data.QueueResult("CONNECT 9600");
  const uint32_t start = TickCount();
  EXPECT_EQ(dialer->dial(0), 1);
  EXPECT_EQ(data.Dialed().size(), 3u);
  EXPECT_EQ(dialUi.items[kDialAttemptsItem], "2");
  // Two redial delays of a second passed.
  EXPECT_GE(TickCount() - start, 120u);
  // Connected: the entry's mark, set by the failed attempts, is cleared.
  EXPECT_FALSE(dialer->directory().marked(dialer->directory().current));
}

TEST_F(DialerSimTest, TimeOutSendsTheAbortStringAndEscapeCancels) {
  ASSERT_TRUE(dialer->selectEntry(NewEntry("Slow", "1")));
  data.SetDialDelay(60000);
  // The second dial is cancelled from the keyboard (the dialing mode's key).
  wait.hook = [&] {
    if (data.Dialed().size() >= 2 && dialer->dialing()) session->KeyDown(KeyEvent{27, 53, 0});
  };
  EXPECT_EQ(dialer->dial(0), 0);
  // The abort string (a CR) ended the first dial: the modem said so.
  EXPECT_EQ(dialUi.items[kDialResponseItem], "NO CARRIER");
  EXPECT_EQ(data.Dialed().size(), 2u);
  EXPECT_EQ(dialUi.items[kDialAttemptsItem], "1");
  // The cancel sent it again, ending the second.
  EXPECT_TRUE(data.WaitForState(DataModem::State::Command, 2000));
  EXPECT_EQ(script.runs.size(), 0u);
}

TEST_F(DialerSimTest, EndlessOrOddAnswersAreFailedAttemptsNeverAConnection) {
  ASSERT_TRUE(dialer->selectEntry(NewEntry("Noisy", "1")));
  data.SetDialDelay(60000);
  // While it dials, the modem chatters: endless ringing without line ends,
  // control bytes and bytes above 127.
  std::atomic<bool> stop{false};
  std::thread noise([&] {
    while (!stop) {
      sim.WriteRaw("RINGRINGRINGRINGRINGÿþ garbage RING");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  wait.hook = [&] {
    if (data.Dialed().size() >= 2 && dialer->dialing()) session->KeyDown(KeyEvent{27, 53, 0});
  };
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(dialer->dial(0), 0);
  stop = true;
  noise.join();
  // Unknown answers failed the attempts (a redial followed), ringing was
  // ignored, the cancel ended it all, and nothing was taken for a connection.
  EXPECT_GE(data.Dialed().size(), 2u);
  EXPECT_GE(std::atoi(dialUi.items[kDialAttemptsItem].c_str()), 1);
  EXPECT_EQ(script.runs.size(), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(DialerSimTest, MarkedEntriesAreDialedInTurn) {
  NewEntry("Alpha", "1");
  NewEntry("Bravo", "2");
  NewEntry("Charlie", "3");
  Directory& d = dialer->directory();
  bool found = false;
  const int a = d.findEntry("Alpha", found), c = d.findEntry("Charlie", found);
  dialer->setMark(a, 1);
  dialer->setMark(c, 1);
  data.QueueResult("BUSY");
  data.QueueResult("CONNECT 9600");
  dialer->DialMenuCommand(3, 0);
  EXPECT_EQ(data.Dialed(), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(session->settings().currentEntryName, "Charlie");
  EXPECT_TRUE(d.marked(a));
  EXPECT_FALSE(d.marked(c));
  EXPECT_EQ(script.runs, std::vector<std::string>{"Charlie.qvs"});
  EXPECT_EQ(dialUi.log.front(), "open " + GetItem(session->settings().ReadList(kTextsListId), 5));
}

TEST_F(DialerSimTest, HangUpSendsTheProfilesStringsWithTheirPauses) {
  ASSERT_TRUE(dialer->selectEntry(NewEntry("Host", "42")));
  ASSERT_EQ(dialer->dial(0), 1);
  ASSERT_EQ(data.state(), DataModem::State::Online);
  const uint32_t start = TickCount();
  dialer->HangUp();
  // The escape needed its quiet second before and after: two pauses at least.
  EXPECT_GE(TickCount() - start, 120u);
  EXPECT_TRUE(data.WaitForState(DataModem::State::Command, 2000));
  EXPECT_EQ(data.Log().find("+++"), std::string::npos);
  EXPECT_NE(Screen().find("OK"), std::string::npos) << Screen();

  // With the confirmation option a "no" keeps the line.
  ASSERT_EQ(dialer->dial(0), 1);
  session->settings().prefs.set_options(session->settings().prefs.options() | 0x20);
  dialUi.confirmAnswer = false;
  dialer->HangUp();
  EXPECT_EQ(data.state(), DataModem::State::Online);
}

TEST_F(DialerSimTest, PasswordsFollowTheirEntry) {
  const int row = NewEntry("Bank", "9", "secret");
  SettingsFile& s = session->settings();
  EXPECT_EQ(s.getEntryPassword("Bank", {}), "secret");
  // The dialog shows bullets; keeping them keeps the password through a rename.
  std::string shown;
  dialUi.fill = [&](EntryForm& f) {
    shown = f.password;
    f.name = "Bank two";
  };
  EXPECT_EQ(dialer->editEntry(row), 0);
  EXPECT_EQ(shown, std::string(6, kPasswordBullet));
  EXPECT_EQ(s.getEntryPassword("Bank two", {}), "secret");
  EXPECT_EQ(s.getEntryPassword("Bank", {}), "");
  // A text without bullets replaces it.
  bool found = false;
  const int renamed = dialer->directory().findEntry("Bank two", found);
  ASSERT_TRUE(found);
  dialUi.fill = [&](EntryForm& f) { f.password = "new"; };
  EXPECT_EQ(dialer->editEntry(renamed), 0);
  EXPECT_EQ(s.getEntryPassword("Bank two", {}), "new");
  // A second entry of the same name is refused.
  dialUi.fill = [&](EntryForm& f) { f.name = "BANK TWO"; };
  EXPECT_EQ(dialer->editEntry(-1), 0);
  EXPECT_EQ(dialUi.log.back(), "alert " + GetItem(s.ReadList(kTextsListId), 21));
  EXPECT_EQ(dialer->directory().size(), 2);
  // Removing the entry removes its password.
  EXPECT_TRUE(dialer->removeEntry(renamed));
  EXPECT_EQ(s.getEntryPassword("Bank two", {}), "");
  EXPECT_EQ(dialer->directory().size(), 1);
  EXPECT_EQ(s.file().GetNamed(kDialType, "Bank two"), nullptr);
  // The last entry stays.
  EXPECT_FALSE(dialer->removeEntry(0));
  EXPECT_EQ(ui.log.back(), "beep4");
}

TEST_F(DialerSimTest, RemovingTheCurrentEntryStopsWhenItsSaveIsCancelled) {
  NewEntry("Other", "5");
  bool found = false;
  Directory& d = dialer->directory();
  const int local = d.findEntry("Local", found);
  ASSERT_EQ(d.current, local);
  session->settings().entry.set_echo(1);
  session->settings().entryChanged = true;
  dialUi.saveAnswer = SaveAnswer::kCancel;
  EXPECT_FALSE(dialer->removeEntry(local));
  EXPECT_EQ(d.size(), 2);
  EXPECT_NE(session->settings().file().GetNamed(kDialType, "Local"), nullptr);
  EXPECT_EQ(session->settings().currentEntryName, "Local");
  // Answered, the other entry becomes current and the default.
  dialUi.saveAnswer = SaveAnswer::kDontSave;
  EXPECT_TRUE(dialer->removeEntry(d.findEntry("Local", found)));
  EXPECT_EQ(session->settings().currentEntryName, "Other");
  EXPECT_EQ(GetItem(session->settings().globalList, kDefaultEntryItem), "Other");
}

}  // namespace
}  // namespace terminal::test
