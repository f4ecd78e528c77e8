// The find window (350) typed into through X over a filled scroll-back, and
// text dropped on the terminal window: it reaches the line, except a drop of
// the window's own drag onto its own selection.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>

#include <chrono>

#include "terminal/session/TermSession.h"
#include "terminal/tests/PtyPeer.h"
#include "terminal/tests/TempDir.h"
#include "terminal/windows/TermCanvas.h"
#include "terminal/windows/TermDrag.h"
#include "terminal/windows/TermFindWindow.h"
#include "terminal/windows/TermWindow.h"
#include "terminal/windows/WxEventWait.h"
#include "terminal/windows/tests/WindowTestSupport.h"


namespace terminal::test {
namespace {

class FindDropWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenTermWindow(dir, wait, window, session);
    StartOptions o = HeldStart(dir, peer.path());
    ASSERT_TRUE(session->Start(o));
    Run(300);
  }
  void TearDown() override {
    window->Destroy();
    window = nullptr;
    Run(100);
    session.reset();
  }
  void Run(int ms) { RunSession(session.get(), window, ms); }
  int Xdo(std::vector<std::string> args) {
    return test::Xdo(std::move(args), [this](int ms) { Run(ms); });
  }

  TempDir dir;
  PtyPeer peer;
  wxGUIEventLoop loop;
  wxEventLoopActivator active{&loop};
  WxEventWait wait;
  TermWindow* window = nullptr;
  std::unique_ptr<TermSession> session;
};

TEST_F(FindDropWindowTest, FindTypedThroughXSelectsTheHitAndScrollsToIt) {
  std::string lines;
  for (int i = 0; i < 120; ++i) lines += (i == 20 || i == 90 ? "a Needle here " : "hay ") + std::to_string(i) + "\r\n";
  ASSERT_TRUE(peer.Write(lines));
  Run(800);
  Scrollback& back = session->scrollback();
  ASSERT_GT(back.lineCount(), 91u);
  window->RunMenuId(MenuId(300, 12));
  Run(300);
  ASSERT_NE(window->findWindow(), nullptr);
  ASSERT_EQ(Xdo({"search", "--sync", "--onlyvisible", "--name", "^Find$", "windowfocus", "--sync"}), 0);
  // 41 characters find nothing.
  ASSERT_EQ(Xdo({"type", "--delay", "5", std::string(41, 'n')}), 0);
  ASSERT_EQ(Xdo({"key", "Return"}), 0);
  EXPECT_FALSE(back.hasSelection());
  // A hit: its whole line is selected and shown.
  window->findWindow()->text().Clear();
  ASSERT_EQ(Xdo({"type", "--delay", "20", "NEEDLE"}), 0);
  ASSERT_EQ(Xdo({"key", "Return"}), 0);
  ASSERT_TRUE(back.hasSelection());
  const int hit = back.selectionStart().line;
  EXPECT_NE(back.Line(static_cast<size_t>(hit)).find("Needle here 20"), std::string::npos);
  EXPECT_EQ(back.selectionEnd().line, hit);
  EXPECT_EQ(back.viewValue(), hit - 2);
  // Find Again goes on from the line after it.
  window->RunMenuId(MenuId(300, 13));
  const int next = back.selectionStart().line;
  EXPECT_NE(back.Line(static_cast<size_t>(next)).find("Needle here 90"), std::string::npos);
  EXPECT_LE(back.viewValue(), next);
  EXPECT_GT(back.viewValue() + FindText::kViewLines, next);
}

TEST_F(FindDropWindowTest, DroppedTextReachesTheLineButNotOntoItsOwnSelection) {
  auto* target = dynamic_cast<TermDropTarget*>(window->canvas().GetDropTarget());
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->OnDropText(40, 40, "dropped\nline"));
  Run(300);
  EXPECT_EQ(peer.ReadSome(300), "dropped\rline");

  // The window's own drag over its own selection is refused.
  window->RunMenuId(MenuId(300, 9));  // Select All
  window->canvas().setDraggingOut(true);
  EXPECT_EQ(target->OnDragOver(40, 40, wxDragCopy), wxDragNone);
  EXPECT_FALSE(target->OnDropText(40, 40, "mine"));
  window->canvas().setDraggingOut(false);
  Run(300);
  EXPECT_EQ(peer.ReadSome(300), "");
  // From elsewhere, the same place takes it.
  EXPECT_EQ(target->OnDragOver(40, 40, wxDragCopy), wxDragCopy);
}

}  // namespace
}  // namespace terminal::test
