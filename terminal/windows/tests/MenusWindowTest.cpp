// The terminal window's menus and dialogs beyond the settings dialogs: the
// menus' ids and key labels, the macro sets (414, 415, 485 and alerts 309, 330, 331), the print font popup,
// the window's rectangles and zoom, hiding in the background, the About
// box, and the File menu's transfers with the transfer window against sb.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>

#include "terminal/session/MacroSets.h"
#include "terminal/session/TermSession.h"
#include "terminal/windows/TransferCommands.h"
#include "terminal/tests/PtyPeer.h"
#include "terminal/tests/TempDir.h"
#include "terminal/transfer/tests/XferFixture.h"
#include "terminal/transfer/windows/WxTransferHost.h"
#include "terminal/windows/AboutDialog.h"
#include "terminal/windows/ItemDialog.h"
#include "terminal/windows/TermCanvas.h"
#include "terminal/windows/TermTransferHost.h"
#include "terminal/windows/TermWindow.h"
#include "terminal/windows/WxEventWait.h"
#include "terminal/windows/tests/WindowTestSupport.h"

namespace terminal::test {
namespace {

void SetText(ItemDialog& d, int item, const char* text) { dynamic_cast<wxTextCtrl*>(d.FindWindow(item))->SetValue(text); }
// SetSelection sends no choice event, so the dialog sees the pick only when it reads the control,
// as on a button press. FindString ignores case here. A missing text fails the test but returns
// only from this helper.
void Choose(ItemDialog& d, int item, const wxString& text) {
  auto* c = dynamic_cast<wxChoice*>(d.FindWindow(item));
  ASSERT_NE(c->FindString(text), wxNOT_FOUND) << text;
  c->SetSelection(c->FindString(text));
}
std::vector<wxString> Choices(ItemDialog& d, int item) {
  auto* c = dynamic_cast<wxChoice*>(d.FindWindow(item));
  std::vector<wxString> v;
  for (unsigned i = 0; i < c->GetCount(); ++i) v.push_back(c->GetString(i));
  return v;
}

// Each test opens a fresh window and session on its own directory, then starts the session on a
// port of its choice. The loop is declared before its activator, so it is active when WxEventWait
// asks for the current loop and outlives the activator at the end.
class MenusWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenTermWindow(dir, wait, window, session);
  }
  void TearDown() override {
    // wx deletes a destroyed top-level window later, from the loop. The pointer is cleared at once
    // so that Run does not use it, and the session lasts until the window has had time to go.
    window->Destroy();
    window = nullptr;
    Run(100);
    session.reset();
  }
  void Start(const std::string& port) {
    StartOptions o = HeldStart(dir, port);
    ASSERT_TRUE(session->Start(o));
    window->MacrosChanged();
    Run(200);
  }
  void Run(int ms) { RunSession(session.get(), window, ms); }
  // Gives the window the keyboard focus the way a window manager would.
  void Focus() {
    ASSERT_EQ(Xdo({"search", "--sync", "--onlyvisible", "--name", "^Serivue$", "windowfocus", "--sync"},
                  [this](int ms) { Run(ms); }),
              0);
  }
  // Runs a menu command while the steps drive the dialogs it opens; every
  // step must have run.
  void RunMenu(int menu, int item, std::vector<Step> steps) {
    RunWithSteps([&] { window->RunMenuId(MenuId(menu, item)); }, std::move(steps), [this](int ms) { Run(ms); }, 0);
  }

  TempDir dir;
  wxGUIEventLoop loop;
  wxEventLoopActivator active{&loop};
  WxEventWait wait;
  TermWindow* window = nullptr;
  std::unique_ptr<TermSession> session;
};

// Every item of the menu bar, with its submenus.
std::vector<wxMenuItem*> AllItems(wxMenuBar& bar) {
  std::vector<wxMenuItem*> items;
  std::function<void(wxMenu*)> walk = [&](wxMenu* menu) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
      if (item->IsSeparator()) continue;
      items.push_back(item);
      if (item->IsSubMenu()) walk(item->GetSubMenu());
    }
  };
  for (size_t m = 0; m < bar.GetMenuCount(); ++m) walk(bar.GetMenu(m));
  return items;
}

TEST_F(MenusWindowTest, MenusUseOwnIdsOneKeyLabelAndCtrlWReachesTheLine) {
  PtyPeer peer;
  Start(peer.path());
  // GTK gives an item with one of wx's stock ids the stock accelerator
  // (Ctrl+W, Ctrl+N, Ctrl+Q, F1, ...), whatever the item does.
  std::string stock;
  for (wxMenuItem* item : AllItems(window->menus())) {
    if (item->GetId() >= wxID_LOWEST && item->GetId() <= wxID_HIGHEST)
      stock += item->GetItemLabelText().utf8_string() + "; ";
  }
  EXPECT_EQ(stock, "");
  // The Command keys are shown one way in every menu.
  const std::regex keyLabel(".*  \\(Alt\\+[A-Z0-9]\\)");
  // The first pair is spelled out to give the list its type. A whole label must match: some text,
  // two spaces, then for example (Alt+D).
  for (const auto& [menu, item] : {std::pair{290, 17}, {300, 4}, {340, 2}, {335, 5}}) {
    const std::string label = window->menus().GetLabel(MenuId(menu, item)).utf8_string();
    EXPECT_TRUE(std::regex_match(label, keyLabel)) << menu << "/" << item << ": " << label;
  }

  // Ctrl+W typed in the terminal is the line's control character, not a
  // menu command (File's first item would open the capture's file dialog:
  // it is closed at once should it come).
  bool captureAsked = false;
  wxTimer closer;
  // A modal dialog runs its own loop and would hold up the test, but timers still fire in it, so
  // this one can close it.
  closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (auto* d = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName("capture")); d && d->IsModal()) {
      captureAsked = true;
      d->EndModal(wxID_CANCEL);
    }
  });
  closer.Start(50);
  Focus();
  // Throws away what the start sent, so that only the key's byte is compared below.
  peer.ReadSome(10);
  ASSERT_EQ(Xdo({"key", "ctrl+w"}, [this](int ms) { Run(ms); }), 0);
  std::string got;
  for (int i = 0; i < 60 && got.empty(); ++i) {
    Run(50);
    got += peer.ReadSome(0);
  }
  closer.Stop();
  // Control keeps the low five bits of the letter: W is 0x57, which gives 0x17.
  EXPECT_EQ(got, "\x17");
  EXPECT_FALSE(captureAsked);
  EXPECT_FALSE(session->capturing());
}

TEST_F(MenusWindowTest, MacroSetsAreMadeRenamedKeptAndDeleted) {
  PtyPeer peer;
  Start(peer.path());
  SettingsFile& s = session->settings();
  std::vector<wxString> listed;
  // The steps follow the dialogs in order, each with its number. List dialog 414 comes back after
  // a sub-dialog, so it is named again each time; the taken name is the exception, where alert 309
  // leads back to rename dialog 485.
  RunMenu(335, 2, {
      {414, [&](ItemDialog& d) { listed = Choices(d, 6); Press(d, 2); }},  // New...
      {415, [](ItemDialog& d) { SetText(d, 13, "Hi"); SetText(d, 3, "hello^M"); Press(d, 1); }},
      {414, [](ItemDialog& d) { Choose(d, 6, "Local set"); Press(d, 3); }},  // Rename...
      {485, [](ItemDialog& d) { SetText(d, 3, "default"); Press(d, 1); }},   // taken (case-blind)
      {309, [](ItemDialog& d) { Press(d, 1); }},
      {485, [](ItemDialog& d) { SetText(d, 3, "My set"); Press(d, 1); }},
      {414, [](ItemDialog& d) { Choose(d, 6, "Default"); Press(d, 3); }},  // the default set
      {330, [](ItemDialog& d) { Press(d, 1); }},
      {414, [](ItemDialog& d) { Choose(d, 6, "My set"); Press(d, 4); }},  // Delete...
      {331, [](ItemDialog& d) { Press(d, 2); }},                          // cancelled
      {414, [](ItemDialog& d) { Press(d, 1); }},
  });
  EXPECT_EQ(listed, std::vector<wxString>{"Default"});
  // The new set was given to the entry, and the cancelled deletion left it there.
  EXPECT_EQ(s.entry.macroSetId(), 2000);
  EXPECT_TRUE(s.entryChanged);
  // Flushed: the file on disk holds the renamed set.
  ResourceFile onDisk;
  ASSERT_EQ(onDisk.Load(s.file().path()), 0);
  const Resource* set = onDisk.Get(kStrListType, 2000);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->name, "My set");
  // The typed ^M is stored as one carriage return.
  EXPECT_EQ(*ParseStringList(set->data), (MacroSets::BuildList({"Hi"}, {"hello\r"})));
  EXPECT_EQ(session->MacroTitles().at(0), "Hi");

  // Deleting the entry's set gives the entry the default set back.
  RunMenu(335, 2, {
      {414, [](ItemDialog& d) { Choose(d, 6, "My set"); Press(d, 4); }},
      {331, [](ItemDialog& d) { Press(d, 1); }},
      {414, [](ItemDialog& d) { Press(d, 1); }},
  });
  // Set 0 is the default set; 2000 must be gone from the entry and, after a fresh load, from the
  // file.
  EXPECT_EQ(s.entry.macroSetId(), 0);
  ASSERT_EQ(onDisk.Load(s.file().path()), 0);
  EXPECT_FALSE(onDisk.Has(kStrListType, 2000));
}

TEST_F(MenusWindowTest, MacroEditorStoresTheEntrysSetAndCancelKeepsIt) {
  PtyPeer peer;
  Start(peer.path());
  SettingsFile& s = session->settings();
  const StringList before = s.ReadList(0);
  RunMenu(335, 1, {{415, [](ItemDialog& d) { SetText(d, 13, "Changed"); Press(d, 2); }}});
  EXPECT_EQ(s.ReadList(0), before);
  RunMenu(335, 1, {{415, [](ItemDialog& d) { SetText(d, 22, "Tenth"); SetText(d, 12, "^[[A"); Press(d, 1); }}});
  const StringList after = s.ReadList(0);
  // Titles and texts alternate in the list: macro n has its title at 2n-1 and its text at 2n.
  // Fields 13 to 22 hold the titles and 3 to 12 the texts, so fields 22 and 12 are macro 10, items
  // 19 and 20.
  EXPECT_EQ(GetItem(after, 19), "Tenth");
  EXPECT_EQ(GetItem(after, 20), "\x1b[A");
  EXPECT_EQ(GetItem(after, 1), GetItem(before, 1));
  EXPECT_EQ(s.file().Get(kStrListType, 0)->name, "Default");
  EXPECT_EQ(session->MacroTitles().size(), 10u);
}

TEST_F(MenusWindowTest, PrintFontIsChosenFromTheFontMenu) {
  PtyPeer peer;
  Start(peer.path());
  SettingsFile& s = session->settings();
  SetItem(s.globalList, kPrintFontItem, "No Such Font");
  std::vector<wxString> fonts;
  int shown = 0;
  RunMenu(330, 9, {{420, [&](ItemDialog& d) {
                      fonts = Choices(d, 4);
                      shown = d.choice(4);
                      dynamic_cast<wxChoice*>(d.FindWindow(4))->SetSelection(static_cast<int>(fonts.size()) - 1);
                      Press(d, 1);
                    }}});
  ASSERT_FALSE(fonts.empty());
  EXPECT_EQ(fonts.front(), "Monospace");
  EXPECT_EQ(shown, 1) << "an unknown font shows item 1";
  // The popup's names are Unicode and the settings hold Mac Roman, so the name is converted before
  // the comparison.
  EXPECT_EQ(GetItem(s.globalList, kPrintFontItem), Utf8ToMacRoman(fonts.back().utf8_string()));
}

TEST_F(MenusWindowTest, RectanglesFollowTheWindowAndZoomTakesItsOwn) {
  PtyPeer peer;
  Start(peer.path());
  PrefsRec& p = session->settings().prefs;
  window->SetClientSize(640, 420);
  Run(300);
  auto r = TermRect(p);
  // The rectangle is top, left, bottom, right: 2 minus 0 is the height and 3 minus 1 the width, of
  // the client area without the frame.
  EXPECT_EQ(r[2] - r[0], 420);
  EXPECT_EQ(r[3] - r[1], 640);
  const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
  EXPECT_EQ(r[0], origin.y);
  EXPECT_EQ(r[1], origin.x);
  EXPECT_TRUE(session->settingsChanged);
  // Zoomed, the zoomed rectangle is in use; back, the window takes the
  // unzoomed one again.
  window->ZoomChanged(true);
  Run(300);
  EXPECT_EQ(p.termZoomed(), 1);
  window->ZoomChanged(false);
  Run(300);
  EXPECT_EQ(p.termZoomed(), 0);
  EXPECT_EQ(window->GetClientSize(), wxSize(640, 420));
  // Placed off every screen, the window comes back to (4, 40).
  SetTermRect(p, {-3000, -3000, -2500, -2400});
  // This rectangle is 500 high and 600 wide with every edge negative. PlaceWindow is what applies
  // it; x becomes 4 and y 40.
  window->PlaceWindow();
  Run(200);
  EXPECT_EQ(window->GetPosition(), wxPoint(4, 40));
}

TEST_F(MenusWindowTest, BackgroundHidesTheTerminalOnlyWithTheOption) {
  PtyPeer peer;
  Start(peer.path());
  PrefsRec& p = session->settings().prefs;
  // false sends the program to the background, true brings it back. Without the option the session
  // knows it, but the window stays.
  window->SuspendResume(false);
  EXPECT_TRUE(session->inBackground());
  EXPECT_FALSE(window->hiddenInBackground());
  window->SuspendResume(true);
  EXPECT_FALSE(session->inBackground());
  // Bit 0 turns hiding on; the OR keeps the other options.
  p.set_windowOptions(static_cast<uint8_t>(p.windowOptions() | 1));
  window->SuspendResume(false);
  EXPECT_TRUE(window->hiddenInBackground());
  window->SuspendResume(true);
  EXPECT_FALSE(window->hiddenInBackground());
  EXPECT_TRUE(window->IsShown());
}

TEST_F(MenusWindowTest, AboutBoxStaysUntilAClick) {
  PtyPeer peer;
  Start(peer.path());
  bool shown = false;
  std::function<void()> poke;
  // The box blocks inside RunMenuId, so the click has to come from the event loop: poke queues
  // itself again until the box is shown. It hands the event to the box directly, without the X
  // pointer.
  poke = [&] {
    wxWindow* about = wxWindow::FindWindowByName("dialog128");
    if (!about || !about->IsShown()) {
      wxTheApp->CallAfter(poke);
      return;
    }
    shown = true;
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(about);
    about->GetEventHandler()->ProcessEvent(click);
  };
  wxTheApp->CallAfter(poke);
  // Returns only when the box has closed, which here takes the click.
  window->RunMenuId(MenuId(280, 1));
  EXPECT_TRUE(shown);
}

TEST_F(MenusWindowTest, FileMenuReceiveShowsTheTransferWindowAndStoresTheFile) {
  PtyPair a, b;
  OutPipe out;
  const std::string theirs = dir / "theirs", ours = dir / "ours";
  std::filesystem::create_directories(theirs);
  std::filesystem::create_directories(ours);
  WriteFile(theirs + "/sent.bin", RandomBytes(20000, 3));
  Start(a.path());
  SetItem(session->settings().globalList, kDownloadFolderItem, ours);
  // MacrosChanged, called next, brings the File menu's text in line with this letter, which the
  // label check below relies on.
  session->settings().entry.set_receiveProtocol('Y');
  window->MacrosChanged();
  EXPECT_EQ(window->menus().GetLabel(MenuId(290, 6)).utf8_string(),
            MacRomanToUtf8(GetItem(session->settings().ReadList(320), 4)));
  bool windowSeen = false;
  std::function<void()> watch;
  // The transfer runs inside RunMenuId and its window is gone when that returns, so watch looks
  // from the event loop, queuing itself until it has seen it.
  watch = [&] {
    if (window->transferHost().TransferWindowOpen()) windowSeen = true;
    if (!windowSeen) wxTheApp->CallAfter(watch);
  };
  wxTheApp->CallAfter(watch);
  // The session has pair a and sb pair b; the relay passes bytes between the two masters. Both are
  // set up before the menu command starts the receive.
  Relay relay(a.master(), b.master(), {}, {}, out.read());
  Peer sb({"sb", "-k", "sent.bin"}, b.slave(), theirs, 60, out.write());
  window->RunMenuId(MenuId(290, 6));
  EXPECT_EQ(window->transfers().lastResult(), 0);
  EXPECT_EQ(sb.Wait(), 0) << sb.Errors();
  EXPECT_TRUE(windowSeen);
  EXPECT_FALSE(window->transferHost().TransferWindowOpen());
  // 20000 bytes do not fill YMODEM's last block (128 or 1024 bytes), so an equal file also shows
  // that its padding was cut off.
  EXPECT_EQ(ReadFile(ours + "/sent.bin"), ReadFile(theirs + "/sent.bin"));
  EXPECT_NE(session->terminal().screen().Dump().find("### Receive (Y) sent.bin:"), std::string::npos)
      << session->terminal().screen().Dump();
}

}  // namespace
}  // namespace terminal::test
