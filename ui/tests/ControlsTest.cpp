/*
 * Exercises the smaller controls one by one inside a plain frame: meter, hover button, link,
 * bitmap label, pictures, event hooks and menu bar. Events are passed directly to the handlers,
 * and results are read from return values, counters or pixels painted into a bitmap. Most controls
 * are children of the frame and are deleted with it; objects on the stack have to leave their
 * window or singleton before the test ends.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <cstdio>
#include <filesystem>

#include "ui/BitmapStatic.h"
#include "ui/DibImage.h"
#include "ui/HoverButton.h"
#include "ui/LinkStatic.h"
#include "ui/MenuBar.h"
#include "ui/MenuBarButton.h"
#include "ui/MeterCtrl.h"
#include "ui/OlePicture.h"
#include "ui/SubclassWnd.h"
#include "ui/tests/UiTestEnv.h"

namespace {

class ControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    FillTestEnvironment(env);
    SetUiEnvironment(&env);
    frame = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(400, 300));
    frame->Show();
  }
  // Destroys the frame with its children and lets the deferred deletion run while the environment
  // is still installed.
  void TearDown() override {
    frame->Destroy();
    PumpEvents();
    SetUiEnvironment(nullptr);
  }
  void Mouse(wxWindow* w, wxEventType type, wxPoint p) {
    wxMouseEvent e(type);
    e.SetPosition(p);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  }
  CMemoryUiEnvironment env;
  wxFrame* frame = nullptr;
};

// Counts repaints to show that SetPos draws again when the bar's pixel width, the text or the
// control's size has changed. SetPos returns the position before the call, or -1 without a window.
TEST_F(ControlsTest, MeterRepaintsOnlyOnWidthOrTextChange) {
  CMeterCtrl meter;
  EXPECT_EQ(meter.SetPos(10), -1);  // no window yet
  EXPECT_EQ(meter.GetPos(), 0);
  ASSERT_TRUE(meter.Create(frame, wxID_ANY, wxPoint(0, 0), wxSize(100, 20)));
  meter.SetRange(0, 1000);
  EXPECT_EQ(meter.SetPos(500), 0);
  int repaints = meter.Repaints();
  EXPECT_EQ(meter.SetPos(504), 500);
  // On 100 pixels, 500 of 1000 is 50 and 504 is 50.4, which is still 50 whole pixels, so nothing
  // is drawn.
  EXPECT_EQ(meter.Repaints(), repaints);
  meter.SetText(u"WCDMA");
  meter.SetPos(504);
  EXPECT_EQ(meter.Repaints(), repaints + 1);
  meter.SetText(u"WCDMA");
  meter.SetPos(504);
  EXPECT_EQ(meter.Repaints(), repaints + 1);
  meter.SetSize(120, 20);
  PumpEvents();
  meter.SetPos(504);
  EXPECT_EQ(meter.Repaints(), repaints + 2);
  // Filled part in the bar colour, the rest in the background colour.
  wxBitmap bmp(120, 20, 24);
  {
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    // Without text no glyph can cover the pixels that are compared.
    meter.SetText(u"");
    meter.Render(dc);
  }
  wxImage img = bmp.ConvertToImage();
  // 504 of 1000 on 120 pixels fills about 60 columns, so column 10 lies in the bar and column 110
  // outside it.
  EXPECT_EQ(PixelAt(img, 10, 2), meter.m_barColour);
  EXPECT_EQ(PixelAt(img, 110, 2), meter.m_backColour);
  // An empty range paints nothing and divides by nothing.
  meter.SetRange(5, 5);
  meter.SetPos(7);
  wxBitmap empty(120, 20, 24);
  {
    wxMemoryDC dc(empty);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    meter.Render(dc);
  }
  // The black that the bitmap was cleared to is still there, so Render drew nothing.
  EXPECT_EQ(PixelAt(empty.ConvertToImage(), 10, 2), 0u);
}

TEST_F(ControlsTest, HoverButtonClicksAndCheckBoxMode) {
  auto* b = new CHoverButton(frame, 700, "Send", wxPoint(10, 10), wxSize(80, 30));
  // The last argument turns on check box mode, in which a click toggles the state.
  auto* c = new CHoverButton(frame, 701, "Flag", wxPoint(100, 10), wxSize(80, 30), false, true);
  int clicks = 0;
  frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
  Mouse(b, wxEVT_ENTER_WINDOW, wxPoint(5, 5));
  EXPECT_TRUE(b->IsHover());
  Mouse(b, wxEVT_LEFT_DOWN, wxPoint(5, 5));
  Mouse(b, wxEVT_LEFT_UP, wxPoint(5, 5));
  Mouse(b, wxEVT_LEFT_DCLICK, wxPoint(5, 5));  // a double click is a second click
  Mouse(b, wxEVT_LEFT_UP, wxPoint(5, 5));
  EXPECT_EQ(clicks, 2);
  Mouse(b, wxEVT_LEFT_DOWN, wxPoint(5, 5));
  Mouse(b, wxEVT_LEFT_UP, wxPoint(300, 5));  // released off the button
  EXPECT_EQ(clicks, 2);
  Mouse(b, wxEVT_LEAVE_WINDOW, wxPoint(300, 5));
  EXPECT_FALSE(b->IsHover());
  Mouse(c, wxEVT_LEFT_DOWN, wxPoint(5, 5));
  Mouse(c, wxEVT_LEFT_UP, wxPoint(5, 5));
  EXPECT_TRUE(c->IsChecked());
  Mouse(c, wxEVT_LEFT_DOWN, wxPoint(5, 5));
  Mouse(c, wxEVT_LEFT_UP, wxPoint(5, 5));
  EXPECT_FALSE(c->IsChecked());
  // Two clicks from each button: a check box sends the button event as well when it toggles.
  EXPECT_EQ(clicks, 4);
  // Icons: a missing first icon leaves text only; a broken icon file drops all.
  EXPECT_EQ(b->SetIcons(1, 1, 1), 0);
  env.icons[5] = SourcePath("skin/default.ini");
  EXPECT_EQ(b->SetIcons(5, 5, 5), 1);
  env.icons[6] = SourcePath("skin/MAINFRAME.ico");
  EXPECT_EQ(b->SetIcons(6, 6, 6), 0);
}

TEST_F(ControlsTest, LinkRefusesWhatIsNoAddressAndKeepsItsFirstTooltip) {
  auto* link = new CLinkStatic(frame, 702, "site", wxPoint(10, 60), wxSize(100, 20));
  link->SetURL(u"/nonexistent/page.html");
  link->SetURL(u"ftp://example.org");
  EXPECT_EQ(link->TooltipText(), u"/nonexistent/page.html");
  EXPECT_EQ(link->OnClicked(), 2);
  // A link that could not be opened does not turn into a visited one.
  EXPECT_FALSE(link->IsVisited());
  ASSERT_EQ(env.messageBoxes.size(), 1u);
  EXPECT_EQ(env.messageBoxes[0], u"Unable to open hyperlink:\n\nThe specified file was not found.");
}

TEST_F(ControlsTest, BitmapStaticTextBoxAndMissingBitmap) {
  auto* label = new CBitmapStatic(frame, 703, wxPoint(10, 100), wxSize(200, 60));
  EXPECT_FALSE(label->SetBitmap(999));
  EXPECT_TRUE(label->SetBitmap(205));
  label->SetText(u"one\ntwo\nthree");
  EXPECT_EQ(label->TextBox(), wxRect(0, 0, 200, 48));
  label->SetTextA("caf\xe9");
  // The byte 0xE9 becomes U+00E9; read as UTF-8 it would be an incomplete sequence.
  EXPECT_EQ(label->Text(), u"caf\u00e9");
}

// Feeds the picture loaders a text file, an empty file and a real bitmap. Load returns 0 on
// failure, and drawing without an image or without a DC returns false instead of painting.
TEST_F(ControlsTest, PicturesAndDibImages) {
  COlePicture none;
  EXPECT_EQ(none.Load(SourcePath("skin/default.ini")), 0u);
  wxBitmap target(50, 50, 24);
  wxMemoryDC dc(target);
  EXPECT_FALSE(none.Render(dc, 0, 0, -1, -1));
  auto empty = std::filesystem::temp_directory_path() / "ui_empty.jpg";
  std::fclose(std::fopen(empty.c_str(), "wb"));
  EXPECT_EQ(none.Load(empty.string()), 0u);
  std::filesystem::remove(empty);
  COlePicture logo;
  EXPECT_NE(logo.Load(SourcePath("skin/logo.bmp")), 0u);
  EXPECT_EQ(logo.GetWidthPixels(), 120);
  EXPECT_EQ(logo.GetHeightPixels(), 40);
  EXPECT_TRUE(logo.Render(dc, 0, 0, 25, 25));
  CDibImage dib;
  EXPECT_FALSE(dib.Draw(&dc, 0, 0));
  dib.SetImage(wxImage(4, 4));
  EXPECT_TRUE(dib.Draw(&dc, 0, 0));
  EXPECT_FALSE(dib.Draw(nullptr, 0, 0));
}

// Notes its name when the test event passes and then hands the event on with Default, so the log
// shows the order of the chain. The log is held by reference and must outlive the hook.
class RecordingHook : public CSubclassWnd {
 public:
  RecordingHook(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  bool WindowProc(wxEvent& e) override {
    if (e.GetEventType() == wxEVT_DASH_TEST) m_log.push_back(m_name);
    return Default();
  }
  static const wxEventTypeTag<wxCommandEvent> wxEVT_DASH_TEST;

 private:
  std::vector<std::string>& m_log;
  std::string m_name;
};
const wxEventTypeTag<wxCommandEvent> RecordingHook::wxEVT_DASH_TEST(wxNewEventType());

TEST_F(ControlsTest, SubclassHooksChainAndLeaveWithTheirWindow) {
  std::vector<std::string> log;
  auto* w = new wxWindow(frame, wxID_ANY);
  w->Bind(RecordingHook::wxEVT_DASH_TEST, [&](wxCommandEvent&) { log.push_back("window"); });
  auto send = [&] {
    wxCommandEvent e(RecordingHook::wxEVT_DASH_TEST);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  };
  RecordingHook first(log, "first"), second(log, "second");
  first.Install(w);
  second.Install(w);
  send();
  // The hook installed last sees the event first, and the window's own handler comes at the end.
  EXPECT_EQ(log, (std::vector<std::string>{"second", "first", "window"}));
  EXPECT_EQ(CSubclassWnd::HeadHook(w), &second);
  second.Install(nullptr);
  log.clear();
  send();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "window"}));
  // Puts the second hook back, so that two hooks are on the window when it is destroyed.
  second.Install(w);
  // Destroy deletes a child window at once, so the hooks can be checked without pumping events.
  w->Destroy();  // every hook leaves the window
  EXPECT_FALSE(first.IsInstalled());
  EXPECT_FALSE(second.IsInstalled());
}

// Menu button that logs its index each time it is opened; closing is passed on without an entry.
class RecordingMenuButton : public CMenuBarButton {
 public:
  RecordingMenuButton(std::vector<int>& log, int index, wxWindow* parent, wxWindowID id)
      : CMenuBarButton(parent, id, wxString::Format("Menu%d", index),
                       wxPoint(10 + 70 * index, 200), wxSize(60, 24)),
        m_log(log), m_index(index) {}
  void SetMenuOpen(bool open) override {
    if (open) m_log.push_back(m_index);
    CMenuBarButton::SetMenuOpen(open);
  }

 private:
  std::vector<int>& m_log;
  int m_index;
};

// Opens a real drop-down and steers it from a timer, because TrackMenu does not return until the
// menu is gone.
TEST_F(ControlsTest, MenuBarHopsBetweenButtonsAndPostsTheChoice) {
  int ids[4] = {1260, 1261, 1262, 1263};
  CMenuBarButton* buttons[4];
  std::vector<int> tracked;
  for (int i = 0; i < 4; ++i) buttons[i] = new RecordingMenuButton(tracked, i, frame, ids[i]);
  wxMenu drops[4];
  wxMenu* const menus[4] = {&drops[0], &drops[1], &drops[2], &drops[3]};
  for (int i = 0; i < 4; ++i) drops[i].Append(3000 + i, wxString::Format("Item %d", i));
  PumpEvents();
  CMenuBar* bar = CMenuBar::GetInstance();
  bar->Setup(menus, frame, ids, frame->GetFont());
  std::vector<int> opened;
  std::vector<int> commands;
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { commands.push_back(e.GetId()); });
  wxTimer step;
  int n = 0;
  // Runs inside TrackMenu. Ticks count just while an item is open: the third hops to button 2, the
  // sixth tries the border and the eighth cancels, without which TrackMenu would keep waiting.
  step.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    int current = bar->CurrentItem();
    if (current < 0) return;
    if (opened.empty() || opened.back() != current) opened.push_back(current);
    EXPECT_TRUE(buttons[current]->IsMenuOpen());
    if (++n == 3) {
      wxRect r = buttons[2]->GetScreenRect();
      bar->OnMenuMouseMove(r.GetPosition() + wxPoint(10, 10));  // onto button 2: hop
    } else if (n == 6) {
      wxRect r = buttons[2]->GetScreenRect();
      // The top left pixel belongs to the button's border, and no next item may be set from there.
      bar->OnMenuMouseMove(r.GetPosition());  // the border line: nothing
      EXPECT_EQ(bar->NextItem(), -1);
    } else if (n == 8) {
      bar->CancelMenu();
    }
  });
  step.Start(40);
  bar->TrackMenu(0);
  step.Stop();
  // Drop-downs need the pointer grab; another program on the display may
  // hold it, and then no menu shows at all.
  if (n == 0) GTEST_SKIP() << "the display did not show the drop-down";
  // Button 2 opened straight after button 0, and the move onto the border opened nothing more.
  EXPECT_EQ(tracked, (std::vector<int>{0, 2}));
  EXPECT_EQ(opened.front(), 0);
  for (CMenuBarButton* b : buttons) EXPECT_FALSE(b->IsMenuOpen());
  PumpEvents();
  // A cancelled menu posts no command, even after the waiting events have run.
  EXPECT_TRUE(commands.empty());
  wxMenu* const none[4] = {nullptr, nullptr, nullptr, nullptr};
  // The bar is a singleton that outlives this test, so it is given null menus and a null frame
  // before the local menus are destroyed.
  bar->Setup(none, nullptr, ids, wxFont());
}

}  // namespace
