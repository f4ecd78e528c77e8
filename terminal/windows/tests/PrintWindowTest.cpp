// Printing and scripts from the terminal window. Printing: text received from a peer is selected
// with the Edit menu, printed through the printout to PostScript without a
// dialog, turned into PDF by ps2pdf and read back with pdftotext (each
// page's header and lines, or no header, and a selection ending at column
// 0), with the pages kept as PNG pictures by pdftoppm.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <wx/toplevel.h>
#include <wx/app.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "terminal/printing/PrintJob.h"
#include "terminal/script/SessionScripts.h"
#include "terminal/session/TermSession.h"
#include "terminal/tests/PtyPeer.h"
#include "terminal/tests/TempDir.h"
#include "terminal/windows/TermCanvas.h"
#include "terminal/windows/TermPrinting.h"
#include "terminal/windows/TermWindow.h"
#include "terminal/windows/WxEventWait.h"
#include "terminal/windows/tests/WindowTestSupport.h"

extern char** environ;

namespace terminal::test {
namespace {

using Clock = std::chrono::steady_clock;

// Runs a program with its standard output into `out` (when given); its
// exit status.
int Spawn(std::vector<std::string> args, const std::string& out = "") {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!out.empty()) posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The pages of a PDF's text (pdftotext ends each with a form feed).
std::vector<std::string> Pages(const std::string& text) {
  std::vector<std::string> pages;
  size_t from = 0;
  for (size_t ff; (ff = text.find('\f', from)) != std::string::npos; from = ff + 1) pages.push_back(text.substr(from, ff - from));
  return pages;
}

class PrintWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenTermWindow(dir, wait, window, session);
    StartOptions o = HeldStart(dir, peer.path());
    ASSERT_TRUE(session->Start(o));
    session->settings().currentEntryName = "Print Test BBS";
    Run(200);
  }
  void TearDown() override {
    window->Destroy();
    window = nullptr;
    // The window goes at idle time, which a busy loop may not reach.
    const auto end = Clock::now() + std::chrono::seconds(3);
    while (!wxTopLevelWindows.IsEmpty() && Clock::now() < end) {
      Run(10);
      wxTheApp->ProcessIdle();
    }
    session.reset();
  }
  void Run(int ms) { RunSession(session.get(), window, ms); }
  // The peer sends `n` numbered lines; the loop runs until the last shows.
  void Receive(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "Line %03d of the print test\r\n", i);
      text += line;
    }
    ASSERT_TRUE(peer.Write(text));
    char last[32];
    std::snprintf(last, sizeof last, "Line %03d", n);
    const auto end = Clock::now() + std::chrono::seconds(10);
    bool shown = false;
    while (!shown && Clock::now() < end) {
      Run(50);
      for (auto row : session->ScreenRows()) shown = shown || row.find(last) != std::string_view::npos;
    }
    ASSERT_TRUE(shown);
  }
  bool MenuEnabled(int menu, int item) {
    window->adjustMenus();
    return window->menus().IsEnabled(MenuId(menu, item));
  }
  // Prints the selection to PDF and returns its text by pages; the pages
  // are kept as pictures named after `name`.
  std::vector<std::string> PrintToPdf(const std::string& name) {
    const std::string ps = dir / (name + ".ps"), pdf = dir / (name + ".pdf"), txt = dir / (name + ".txt");
    EXPECT_EQ(window->printing().PrintToFile(ps), 0);
    EXPECT_EQ(Spawn({"ps2pdf", ps, pdf}), 0);
    EXPECT_EQ(Spawn({"pdftotext", "-layout", pdf, txt}), 0);
    const std::string shots = std::string(DASH_BINARY_DIR) + "/terminal-screenshots";
    std::filesystem::create_directories(shots);
    EXPECT_EQ(Spawn({"pdftoppm", "-png", "-r", "50", pdf, shots + "/" + name}), 0);
    return Pages(ReadFile(txt));
  }

  TempDir dir;
  PtyPeer peer;
  WxEventWait wait;
  TermWindow* window = nullptr;
  std::unique_ptr<TermSession> session;
};

TEST_F(PrintWindowTest, EachPageHasItsHeaderAndLines) {
  Receive(150);
  EXPECT_FALSE(MenuEnabled(290, 15));
  EXPECT_TRUE(MenuEnabled(290, 14));
  window->RunMenuId(MenuId(300, 9));  // Select All
  EXPECT_TRUE(MenuEnabled(290, 15));
  PrefsRec& p = session->settings().prefs;
  p.set_printFontSize(10);
  p.set_printNoHeader(0);
  for (int i = 0; i < 4; ++i) p.set_printMargin(i, 36 * 16);

  const auto pages = PrintToPdf("print-header");
  ASSERT_GE(pages.size(), 2u);
  int next = 1;
  for (size_t n = 0; n < pages.size(); ++n) {
    std::istringstream in(pages[n]);
    std::string first;
    std::getline(in, first);
    // The entry's name, the date and time (PostScript's fonts show the
    // hyphen as a minus sign), the page number.
    EXPECT_EQ(first.find("Print Test BBS"), 0u) << first;
    EXPECT_NE(first.find(", 20"), std::string::npos) << first;
    EXPECT_NE(first.find("Page " + std::to_string(n + 1)), std::string::npos) << first;
    // The lines follow in order, each once, none lost between pages.
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find("Line ");
      if (at == std::string::npos) continue;
      EXPECT_EQ(std::stoi(line.substr(at + 5, 3)), next) << line;
      EXPECT_NE(line.find("of the print test"), std::string::npos);
      ++next;
    }
  }
  EXPECT_EQ(next, 151);
}

TEST_F(PrintWindowTest, NoHeaderAndASelectionEndingAtColumnZero) {
  Receive(30);
  // From "Line 003" (column 5 on) to the start of the row of "Line 009".
  int from = -1, to = -1;
  const int kept = static_cast<int>(session->scrollback().lineCount());
  const auto rows = session->ScreenRows();
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    if (rows[r].find("Line 003") == 0) from = kept + r;
    if (rows[r].find("Line 009") == 0) to = kept + r;
  }
  for (int k = 0; k < kept; ++k) {
    if (session->scrollback().Line(k).find("Line 003") == 0) from = k;
    if (session->scrollback().Line(k).find("Line 009") == 0) to = k;
  }
  ASSERT_GE(from, 0);
  ASSERT_GT(to, from);
  session->scrollback().setSelection(from, 5, to, 0);
  session->settings().prefs.set_printNoHeader(1);

  const auto pages = PrintToPdf("print-no-header");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].find("Page"), std::string::npos);
  EXPECT_EQ(pages[0].find("Print Test BBS"), std::string::npos);
  // The first line from its column 5, the line at column 0 left out.
  EXPECT_EQ(pages[0].find("Line 003"), std::string::npos);
  EXPECT_NE(pages[0].find("003 of the print test"), std::string::npos);
  EXPECT_NE(pages[0].find("Line 008"), std::string::npos);
  EXPECT_EQ(pages[0].find("Line 009"), std::string::npos);
}

TEST_F(PrintWindowTest, MarginsWithoutRoomPrintNothing) {
  Receive(5);
  window->RunMenuId(MenuId(300, 9));
  PrefsRec& p = session->settings().prefs;
  p.set_printMargin(0, 500 * 16);
  p.set_printMargin(2, 500 * 16);
  const std::string ps = dir / "none.ps";
  EXPECT_EQ(window->printing().PrintToFile(ps), kPrintNoRoomErr);
  EXPECT_FALSE(std::filesystem::exists(ps) && std::filesystem::file_size(ps) > 0);
  // Nothing selected prints nothing either.
  session->scrollback().setSelection(-1, 0, -1, 0);
  EXPECT_NE(window->printing().PrintToFile(ps), 0);
}

// The page-setup and print dialogs (GTK's own) open from the File menu and
// close with Escape as a person would; a cancelled print prints nothing and
// reports nothing.
TEST_F(PrintWindowTest, PageSetupAndPrintDialogsOpenAndCancel) {
  Receive(5);
  window->RunMenuId(MenuId(300, 9));
  for (const auto& [item, title] : std::vector<std::pair<int, std::string>>{{14, "Page Setup"}, {15, "Print"}}) {
    // Escape until the dialog is gone (a key that comes before the dialog
    // takes the focus is lost).
    const std::string closer =
        "seen=0; for i in $(seq 80); do w=$(xdotool search --onlyvisible --name '^" + title +
        "$' | head -1); if [ -n \"$w\" ]; then seen=1; xdotool windowfocus --sync $w key Escape; "
        "elif [ $seen = 1 ]; then exit 0; fi; sleep 0.25; done; exit 1";
    const pid_t xdo = SpawnAsync({"sh", "-c", closer});
    ASSERT_GT(xdo, 0);
    window->RunMenuId(MenuId(290, item));  // returns once the dialog closed
    int status = -1;
    waitpid(xdo, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << title;
  }
  Run(100);
  EXPECT_EQ(session->terminal().screen().Dump().find("###"), std::string::npos) << session->terminal().screen().Dump();
}

// A script run from the window: Macros › Run Script is offered, the script
// sends to the line and writes into the terminal, its letter shows while
// it waits, and Command-period stops it.
TEST_F(PrintWindowTest, ScriptRunsFromTheWindowAndCommandPeriodStopsIt) {
  EXPECT_TRUE(MenuEnabled(335, 3));
  const std::string path = dir / "hello.qvs";
  std::ofstream(path) << "send \"hello^M\"\nshow \"sent hello\"\nwait 100 sec\nshow \"not shown\"\n";
  ASSERT_EQ(window->scripts().RunScriptFile(path), 0);
  const auto end = Clock::now() + std::chrono::seconds(10);
  std::string got;
  while (got.find("hello\r") == std::string::npos && Clock::now() < end) {
    Run(50);
    got += peer.ReadSome(10);
  }
  EXPECT_EQ(got, "hello\r");
  Run(300);
  EXPECT_NE(session->terminal().screen().Dump().find("sent hello"), std::string::npos);
  EXPECT_EQ(window->scripts().Letter(), 'w');
  EXPECT_TRUE(window->scripts().script().running());
  session->KeyDown({'.', -1, kCmdKey});
  EXPECT_FALSE(window->scripts().script().running());
  EXPECT_EQ(window->scripts().Letter(), ' ');
  Run(100);
  EXPECT_EQ(session->terminal().screen().Dump().find("not shown"), std::string::npos);
}

}  // namespace
}  // namespace terminal::test
