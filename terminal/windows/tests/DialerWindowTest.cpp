// The dialer's windows driven as a person would, against the simulator's
// data modem: the directory window (a double click opens the entry dialog,
// its password shown as bullets and kept or replaced, a rename keeping it;
// Command-D dials the highlighted entry) and Escape in the dialing window.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/vlbox.h>

#include <chrono>
#include <functional>

#include "terminal/session/TermSession.h"
#include "terminal/tests/TempDir.h"
#include "terminal/windows/DialerWindows.h"
#include "terminal/windows/ItemDialog.h"
#include "terminal/windows/TermWindow.h"
#include "terminal/windows/WxEventWait.h"
#include "terminal/windows/tests/WindowTestSupport.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/DataModem.h"


namespace terminal::test {
namespace {

using Clock = std::chrono::steady_clock;

wxTextCtrl* Field(ItemDialog& d, int item) { return dynamic_cast<wxTextCtrl*>(d.FindWindow(item)); }

class DialerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start());
    data.SetDialDelay(50);
    OpenTermWindow(dir, wait, window, session);
    StartOptions o = HeldStart(dir, sim.AtPortPath());
    ASSERT_TRUE(session->Start(o));
    window->MacrosChanged();
    // The start-up entry counts as unchanged (no save question on selecting
    // another; the menus may have adjusted its protocols).
    session->settings().entryChanged = false;
    Run(300);
  }
  void TearDown() override {
    window->Destroy();
    window = nullptr;
    Run(100);
    session.reset();
    sim.Unplug();
  }
  void Run(int ms) { RunSession(session.get(), window, ms); }
  // Runs `action` while the steps drive the dialogs it opens.
  void WithDialogs(const std::function<void()>& action, std::vector<Step> steps) {
    RunWithSteps(action, std::move(steps), [this](int ms) { Run(ms); }, 5000);
  }
  // xdotool, with the program's loop running meanwhile; its exit status.
  int Xdo(std::vector<std::string> args) {
    return test::Xdo(std::move(args), [this](int ms) { Run(ms); });
  }
  Dialer& dialer() { return window->dialerWindows().dialer(); }
  void NewEntry(const std::string& name, const std::string& number, const std::string& password) {
    WithDialogs([&] { dialer().editEntry(-1); },
                {{440, [&](ItemDialog& d) {
                    Field(d, 3)->SetValue(name);
                    Field(d, 4)->SetValue(number);
                    Field(d, 23)->SetValue(password);
                    Press(d, 1);
                  }}});
  }
  int Row(const std::string& name) {
    bool found = false;
    const int row = dialer().directory().findEntry(name, found);
    return found ? row : -1;
  }
  // Double clicks a row of the directory's list through X.
  void DoubleClickRow(int row) {
    wxVListBox* list = dynamic_cast<wxVListBox*>(window->dialerWindows().directoryWindow()->FindWindow(11));
    ASSERT_NE(list, nullptr);
    const wxPoint at = list->GetScreenPosition();
    const wxRect rect = list->GetItemRect(static_cast<size_t>(row));
    const int y = at.y + rect.y + rect.height / 2;
    ASSERT_EQ(Xdo({"mousemove", "--sync", "1", "1", "mousemove", "--sync", std::to_string(at.x + 60), std::to_string(y), "click", "--repeat", "2",
                   "--delay", "80", "1"}),
              0);
  }

  TempDir dir;
  modemsim::AtModem sim;
  modemsim::DataModem data{sim};
  wxGUIEventLoop loop;
  wxEventLoopActivator active{&loop};
  WxEventWait wait;
  TermWindow* window = nullptr;
  std::unique_ptr<TermSession> session;
};

TEST_F(DialerWindowTest, DoubleClickOpensTheEntryWithItsPasswordAsBullets) {
  NewEntry("Bank", "5551234", "pw");
  SettingsFile& s = session->settings();
  EXPECT_EQ(s.getEntryPassword("Bank", {}), "pw");
  window->RunMenuId(MenuId(320, 1));
  Run(300);
  ASSERT_NE(window->dialerWindows().directoryWindow(), nullptr);
  // A double click opens the entry: the password shows as two bullets; a
  // rename that leaves them keeps the password.
  wxString shown;
  WithDialogs([&] { DoubleClickRow(Row("Bank")); },
              {{440, [&](ItemDialog& d) {
                  shown = Field(d, 23)->GetValue();
                  Field(d, 3)->SetValue("Bank two");
                  Press(d, 1);
                }}});
  EXPECT_EQ(shown, wxString::FromUTF8("\u2022\u2022"));
  EXPECT_GE(Row("Bank two"), 0);
  EXPECT_EQ(s.getEntryPassword("Bank two", {}), "pw");
  EXPECT_EQ(s.getEntryPassword("Bank", {}), "");
  // Typed over, it is replaced.
  WithDialogs([&] { DoubleClickRow(Row("Bank two")); },
              {{440, [&](ItemDialog& d) {
                  Field(d, 23)->SetValue("secret");
                  Press(d, 1);
                }}});
  EXPECT_EQ(s.getEntryPassword("Bank two", {}), "secret");
  // Saved with the file: the password is not in it.
  ResourceFile onDisk;
  ASSERT_EQ(onDisk.Load(s.file().path()), 0);
  for (const Resource& r : onDisk.resources()) {
    const std::string bytes(r.data.begin(), r.data.end());
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
  }
}

TEST_F(DialerWindowTest, CommandDDialsTheHighlightedEntryAndEscapeCancelsDialing) {
  NewEntry("Remote", "777", "");
  NewEntry("Slow", "888", "");
  window->RunMenuId(MenuId(320, 1));
  Run(300);
  ASSERT_EQ(Xdo({"search", "--sync", "--onlyvisible", "--name", "^Directory$", "windowfocus", "--sync"}), 0);
  // Type-ahead highlights Remote; Command (Alt) D dials it.
  data.QueueResult("CONNECT 2400");
  ASSERT_EQ(Xdo({"type", "--delay", "50", "re"}), 0);
  EXPECT_EQ(dialer().directory().highlighted, Row("Remote"));
  ASSERT_EQ(Xdo({"key", "alt+d"}), 0);
  EXPECT_EQ(data.Dialed(), std::vector<std::string>{"777"});
  EXPECT_EQ(window->dialerWindows().directoryWindow(), nullptr);
  EXPECT_EQ(session->settings().currentEntryName, "Remote");
  EXPECT_EQ(session->connectionSpeed(), 2400u);
  EXPECT_NE(session->terminal().screen().Dump().find("CONNECT 2400 Remote"), std::string::npos);

  // A dial that does not answer: Escape in the dialing window cancels it.
  data.DropCarrier();
  Run(200);
  data.SetDialDelay(60000);
  const pid_t xdo = SpawnAsync({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Slow$", "windowfocus", "--sync",
                           "sleep", "0.5", "key", "Escape"});
  ASSERT_GT(xdo, 0);
  const auto start = Clock::now();
  window->RunMenuId(MenuId(320, 6 + Row("Slow")));
  int status = 0;
  waitpid(xdo, &status, 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(data.Dialed().back(), "888");
  EXPECT_EQ(window->dialerWindows().dialingWindow(), nullptr);
  // The cancel sent the abort string: the modem left the call.
  EXPECT_TRUE(data.WaitForState(modemsim::DataModem::State::Command, 2000));
  EXPECT_EQ(session->terminal().screen().Dump().find("Slow\r"), std::string::npos);
}

}  // namespace
}  // namespace terminal::test
