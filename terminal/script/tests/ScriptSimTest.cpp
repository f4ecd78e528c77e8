// A login script against the simulated modem: the dialer connects, the
// entry's script (entry name + ".qvs" in the Preferences folder) waits for
// the remote's prompts and answers with the user name and the password.
// The remote gets both; with local echo on, the password reaches neither
// the screen, the scroll-back, the capture file nor the output history.
// Time runs ten times faster than real time.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "terminal/dialer/Dialer.h"
#include "terminal/files/CaptureFile.h"
#include "terminal/mac/TickClock.h"
#include "terminal/script/SessionScripts.h"
#include "terminal/tests/TempDir.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/DataModem.h"

namespace terminal::test {
namespace {

using modemsim::DataModem;
using Clock = std::chrono::steady_clock;

// Keeps beeps and alerts as text in one log, so that a test can check at its end that no alert
// came up.
struct Ui : ITermUi {
  std::vector<std::string> log;
  void Beep(int n) override { log.push_back("beep" + std::to_string(n)); }
  void StopAlert(const std::string& text) override { log.push_back("alert " + text); }
};

// Plays the user at the dialer's windows. Item texts are kept in a map and read back from there.
// EditEntry fills the form through `fill` and accepts it at once, so a test must set `fill` before
// it edits an entry; calling an empty std::function throws.
struct DialUi : IDialerUi {
  std::map<int, std::string> items;
  std::function<void(EntryForm&)> fill;
  void OpenDialingWindow(const std::string&) override {}
  void SetDialingItem(int item, const std::string& text) override { items[item] = text; }
  std::string DialingItem(int item) override { return items[item]; }
  void CloseDialingWindow() override {}
  bool EditEntry(EntryForm& form, bool, const std::function<bool(EntryForm&)>& accept) override {
    fill(form);
    return accept(form);
  }
};

struct Wait : IEventWait {
  bool WaitForEvent(uint32_t sleep) override {
    // Sleeps at least one tick even when asked for 0, so the loop does not spin while the
    // simulated modem works.
    TickClock().Delay(std::max<uint32_t>(sleep, 1));
    return false;
  }
};

// Reads in binary, so line ends stay as written. A file that cannot be opened gives an empty
// string, which would pass a check that some text is absent; pair such a check with one for text
// that must be there.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ScriptSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    // The scaled clock goes in before the session, the dialer and the scripts are built, so they
    // see one clock from the start.
    SetTickClock(&clock);
    // The simulator has to be running before its port path is passed to the session below.
    ASSERT_TRUE(sim.Start());
    data.SetDialDelay(30);
    session = std::make_unique<TermSession>(ui, wait);
    dialer = std::make_unique<Dialer>(*session, dialUi);
    session->setDialer(dialer.get());
    scripts = std::make_unique<SessionScripts>(*session, &capture);
    session->setScripts(scripts.get());
    session->setCapture(&capture);
    dialer->setLoginScript(scripts.get());
    StartOptions o;
    o.programFolder = dir / "program";
    o.prefsFolder = dir / "prefs";
    o.portPath = sim.AtPortPath();
    o.optionHeld = true;
    ASSERT_TRUE(session->Start(o));
    session->settings().prefs.set_dialTimeout(5);
  }
  // The session's pointers are cleared before the objects behind them go. The scripts and the
  // dialer were built on a reference to the session, so they are destroyed ahead of it. The clock
  // is a member of the fixture and must not stay installed once the fixture is gone.
  void TearDown() override {
    session->setScripts(nullptr);
    session->setDialer(nullptr);
    session->setCapture(nullptr);
    scripts.reset();
    dialer.reset();
    session.reset();
    sim.Unplug();
    SetTickClock(nullptr);
  }
  // The program's loop until the script ends (at most 20 s).
  void RunScript() {
    // The limit is measured in real time, not in scaled ticks. Running into it is no failure here,
    // so a test has to check running() or the script's results afterwards.
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (scripts->script().running() && Clock::now() < end) session->RunOnce();
  }
  // Everything the terminal kept: the screen and the scroll-back.
  std::string Kept() {
    std::string all = session->terminal().screen().Dump();
    for (size_t i = 0; i < session->scrollback().lineCount(); ++i) {
      all += std::string(session->scrollback().Line(i)) + "\n";
    }
    return all;
  }

  // The members from here to `capture` are declared ahead of the session, dialer and scripts that
  // use them, and so outlive them.
  TempDir dir;
  ScaledTickClock clock{10};
  modemsim::AtModem sim;
  DataModem data{sim};
  Ui ui;
  DialUi dialUi;
  Wait wait;
  CaptureFile capture;
  std::unique_ptr<TermSession> session;
  std::unique_ptr<Dialer> dialer;
  std::unique_ptr<SessionScripts> scripts;
};

TEST_F(ScriptSimTest, LoginScriptSendsUserAndPasswordAndKeepsThePasswordOutOfSight) {
  // This must be set before editEntry, which takes the new entry's values from it.
  dialUi.fill = [](EntryForm& f) {
    f.name = "Remote";
    f.number = "5551234";
    f.user = "joe";
    f.password = "Pw-4321";
    f.speed = 9600;
    f.echo = true;  // local echo: what is sent shows on the screen
  };
  ASSERT_EQ(dialer->editEntry(-1), 0);
  bool found = false;
  ASSERT_TRUE(dialer->selectEntry(dialer->directory().findEntry("Remote", found)));
  ASSERT_TRUE(session->settings().entry.echo() & 1);
  std::filesystem::create_directories(dir / "prefs");
  // The script is written as UTF-8 with newlines. Reading turns these into Mac Roman and carriage
  // returns, so the curly quotes around Password: also test the conversion.
  std::ofstream(dir / "prefs/Remote.qvs") << "# log in to the remote\n"
                                             "wait for text \"login:\"\n"
                                             "send $user \"^M\"\n"
                                             "wait for text \xE2\x80\x9CPassword:\xE2\x80\x9D\n"
                                             "send $password \"^M\"\n"
                                             "wait for text \"Welcome\"\n"
                                             "show \"logged in as \" $user\n";
  // Capture by lines: the screen's lines, local echo included.
  PrefsRec& prefs = session->settings().prefs;
  // Sets bit 0 and keeps the other option bits.
  prefs.set_options(static_cast<uint8_t>(prefs.options() | 0x01));
  session->ApplyEntry();
  ASSERT_EQ(capture.Open(dir / "capture.txt", 'L', true), 0);
  data.QueueResult("CONNECT 2400");

  EXPECT_EQ(dialer->dial(0), 1);
  // The script is already running when dial returns; its steps are taken later, in RunScript.
  EXPECT_TRUE(scripts->script().running());
  // The remote answers once the dialer is done with the modem's answers.
  data.AddRemoteStep({true, "\r\nlogin: "});
  // Steps marked true are what the remote says, and those marked false are what it has to receive
  // before it goes on. The password prompt thus comes after "joe" and a carriage return have
  // arrived.
  data.AddRemoteStep({false, "joe\r"});
  data.AddRemoteStep({true, "\r\nPassword: "});
  data.AddRemoteStep({false, "Pw-4321\r"});
  data.AddRemoteStep({true, "\r\nWelcome, joe\r\n"});
  RunScript();
  EXPECT_FALSE(scripts->script().running());
  // An exact match: the remote got both answers in order, each ended by the carriage return that
  // ^M stands for, and nothing else.
  EXPECT_EQ(data.Log(), "joe\rPw-4321\r");
  const std::string kept = Kept();
  EXPECT_NE(kept.find("login: joe"), std::string::npos) << kept;  // the user name was echoed
  EXPECT_NE(kept.find("logged in as joe"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("Pw-4321"), std::string::npos) << kept;
  // Closed before the file is read, so that the captured text is complete.
  EXPECT_EQ(capture.Close(), 0);
  const std::string captured = ReadFile(dir / "capture.txt");
  EXPECT_NE(captured.find("login: joe"), std::string::npos) << captured;
  EXPECT_EQ(captured.find("Pw-4321"), std::string::npos) << captured;
  const auto& history = session->line().history();
  const std::string sent(history.begin(), history.end());
  // The user name must be in the history; this shows that the history was recording when the
  // password was left out.
  EXPECT_NE(sent.find("joe\r"), std::string::npos);
  EXPECT_EQ(sent.find("Pw-4321"), std::string::npos);
  for (const auto& line : ui.log) EXPECT_EQ(line.find("alert"), std::string::npos) << line;
}

TEST_F(ScriptSimTest, ScriptsAreFoundByMacrosAndRefusedWhenBinaryOrHuge) {
  std::filesystem::create_directories(dir / "prefs/Scripts");
  std::ofstream(dir / "prefs/Scripts/hello.qvs") << "show \"hello\"\n";
  // The length is given because the bytes include NULs, which would otherwise end the string. The
  // literal is split after \x7f because E is a hex digit and would be read as part of the escape.
  std::ofstream(dir / "prefs/binary.qvs", std::ios::binary) << std::string("\x7f" "ELF\0\0\x01", 7);
  std::ofstream(dir / "prefs/huge.qvs") << std::string(kMaxScriptBytes + 10, '#');
  EXPECT_EQ(scripts->runScriptNamed("missing.qvs"), -43);
  EXPECT_EQ(scripts->runScriptNamed("binary.qvs"), kScriptNotText);
  EXPECT_EQ(scripts->runScriptNamed("huge.qvs"), -34);
  EXPECT_FALSE(scripts->script().running());
  // The refusals are looked for on the screen, where the session's error reports appear.
  const std::string screen = session->terminal().screen().Dump();
  EXPECT_NE(screen.find("binary.qvs\" is not a text file"), std::string::npos) << screen;
  EXPECT_NE(screen.find("huge.qvs\" is larger than 256 KB"), std::string::npos) << screen;
  // A macro of the script mark and a name runs the script from list 420's folder.
  session->keys().runMacro({"Hello", "\xA8hello.qvs"}, 1);
  EXPECT_TRUE(scripts->script().running());
  RunScript();
  EXPECT_NE(session->terminal().screen().Dump().find("hello"), std::string::npos);
}

TEST_F(ScriptSimTest, SettingsFileListsGiveKeywordsAndFolders) {
  // List 400 with one more spelling of the show command, list 420 naming
  // another folder.
  StringList keywords = ScriptKeywordList();
  // The new word goes in just ahead of "sec" because keywords must stay grouped by first letter;
  // the lookup's index would miss one out of place. The first two bytes of an item are its code,
  // hence substr(2).
  const auto at = std::find_if(keywords.begin(), keywords.end(), [](const std::string& k) { return k.substr(2) == "sec"; });
  keywords.insert(at, std::string("\x31\x4F") + "say");
  ResourceFile& file = session->settings().file();
  ASSERT_TRUE(file.Add(kStrListType, 400, std::nullopt, BuildStringList(keywords)));
  // This list takes the place of the built-in "Scripts" folder, so say.qvs is found through
  // "Mine".
  ASSERT_TRUE(file.Add(kStrListType, 420, std::nullopt, BuildStringList({"Mine"})));
  std::filesystem::create_directories(dir / "prefs/Mine");
  std::ofstream(dir / "prefs/Mine/say.qvs") << "SAY \"said it\"\n";
  // The interpreter was built before the lists were added. They count now because loading a file
  // while no script runs builds a new one.
  ASSERT_EQ(scripts->runScriptNamed("say.qvs"), 0);
  RunScript();
  EXPECT_NE(session->terminal().screen().Dump().find("said it"), std::string::npos);
  for (const auto& line : ui.log) EXPECT_EQ(line.find("alert"), std::string::npos) << line;
}

TEST(ScriptVariablesTest, DateAndTimeForms) {
  setenv("TZ", "UTC", 1);
  // localtime_r need not look at a changed TZ by itself, so tzset makes the change take effect.
  tzset();
  const std::time_t t = 1797552000 + 14 * 3600 + 5 * 60 + 9;  // 2026-12-18 14:05:09 UTC
  const std::pair<uint16_t, const char*> cases[] = {
      {kVarDate, "12/18/26"}, {kVarDay, "18"},    {kVarDay2, "18"},      {kVarMonth2, "12"},
      {kVarTime, "2:05:09 PM"}, {kVarYear, "2026"}, {kVarYear2, "26"}, {kVarHourMinute, "14_05"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(ScriptDateVariable(code, t), text) << std::hex << code;
  // A one-digit day and a morning hour separate the padded forms from the plain ones: day 1 gives
  // "1" and "01", hour 9 gives "9:00:00 AM" and "09_00".
  const std::time_t early = 1796083200 + 9 * 3600;  // 2026-12-01 09:00 UTC
  EXPECT_EQ(ScriptDateVariable(kVarDay, early), "1");
  EXPECT_EQ(ScriptDateVariable(kVarDay2, early), "01");
  EXPECT_EQ(ScriptDateVariable(kVarTime, early), "9:00:00 AM");
  EXPECT_EQ(ScriptDateVariable(kVarHourMinute, early), "09_00");
}

}  // namespace
}  // namespace terminal::test
