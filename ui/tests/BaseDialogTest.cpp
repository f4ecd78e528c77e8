/*
 * Builds real dialogs from an in-memory environment, feeds them made-up events and checks the
 * resulting window state, the environment's counters and the painted pixels. The fixture installs
 * the environment before a dialog exists and takes it away after the dialog is gone. Input goes
 * straight to a window's event handler, and painting goes into a bitmap, so most checks do not
 * depend on what the display shows. Expected pixels are read from the skin's own image files
 * rather than written down as colours.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include "ui/BaseDialog.h"
#include "ui/NumberEdit.h"
#include "ui/SkinButton.h"
#include "ui/tests/UiTestEnv.h"

namespace {

// Dialog on template 500 that counts how often it was shown and how often button 1001 was clicked.
// It swaps control 1002 for a number edit in dial mode and leaves the other controls to the base
// class.
class TestDialog : public CBaseDialog {
 public:
  // The background style has to be in place before CreateFromTemplate, so it is set here and not
  // by the tests afterwards.
  explicit TestDialog(int style = 0) : CBaseDialog(500, nullptr) { m_nBackStyle = style; }
  int shown = 0;
  int applied = 0;
  bool OnDialogShown() override {
    ++shown;
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
      // A click on 1001 ends here; other buttons are skipped so that the handlers of the base
      // class still get them.
      if (e.GetId() == 1001) ++applied;
      else e.Skip();
    });
    return true;
  }

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override {
    if (c.id == 1002) {
      auto* edit = new CNumberEdit(this, c.id, "", wxPoint(c.x, c.y), wxSize(c.width, c.height));
      edit->m_bDialMode = true;
      return edit;
    }
    return CBaseDialog::CreateControl(c);
  }
};

// Owns the environment and the dialog under test. Tests that need flags set before creation assign
// dlg themselves, so that TearDown still destroys the window.
class BaseDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    FillTestEnvironment(env);
    SetUiEnvironment(&env);
  }
  // The order matters: Destroy on a top-level window defers the deletion, the pump lets it happen,
  // and the environment is uninstalled after that, so a dialog that is closing down can still
  // reach it.
  void TearDown() override {
    if (dlg) dlg->Destroy();
    PumpEvents();
    SetUiEnvironment(nullptr);
  }
  // Creates, optionally skins, then shows the dialog, so the skin is in place before the first
  // paint. EXPECT is used because gtest's ASSERT macros need a function that returns void.
  TestDialog* Make(int style = 0, bool skinned = false) {
    dlg = new TestDialog(style);
    EXPECT_TRUE(dlg->CreateFromTemplate());
    if (skinned) {
      dlg->m_bSkinButtons = true;
      dlg->SetSkinStyle(0);
    }
    dlg->Show();
    PumpEvents();
    return dlg;
  }
  // Sends one mouse event in client coordinates of `w`, without moving the real pointer.
  void Mouse(wxWindow* w, wxEventType type, wxPoint p) {
    wxMouseEvent e(type);
    e.SetPosition(p);
    e.SetEventObject(w);
    // A motion event carries the left button as up, even in the middle of a drag, so the drags
    // below have to be followed from the earlier press.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION) e.SetLeftDown(type == wxEVT_LEFT_DOWN);
    w->GetEventHandler()->ProcessEvent(e);
  }
  // Paints the dialog into a bitmap of its client size, so bitmap and client coordinates are the
  // same.
  wxImage Snapshot(CBaseDialog* d) {
    wxSize s = d->GetClientSize();
    wxBitmap bmp(s.x, s.y, 24);
    {
      // The inner scope ends the DC, which releases the bitmap before it is converted.
      wxMemoryDC dc(bmp);
      d->Render(dc);
    }
    return bmp.ConvertToImage();
  }
  CMemoryUiEnvironment env;
  TestDialog* dlg = nullptr;
};

// Checks positions and sizes from the template unchanged, as the plain look adds no frame offsets.
TEST_F(BaseDialogTest, BuildsControlsFromTheTemplateAndReloadsSettings) {
  TestDialog* d = Make();
  EXPECT_EQ(d->shown, 1);
  // One dialog opened, so one reload; a second would mean that creating and showing both do it.
  EXPECT_EQ(env.reloads, 1);
  EXPECT_EQ(d->GetTitle(), "Skinned");
  EXPECT_EQ(d->GetClientSize(), wxSize(320, 200));
  auto* ok = dynamic_cast<CSkinButton*>(d->GetDlgItem(1));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetPosition(), wxPoint(20, 150));
  EXPECT_EQ(ok->GetSize(), wxSize(80, 28));
  EXPECT_NE(dynamic_cast<CNumberEdit*>(d->GetDlgItem(1002)), nullptr);
  // Default style: the main-window background (294) stretched over the client.
  EXPECT_TRUE(d->m_bmpBack.IsOk());
  // The bitmap keeps its own 817 x 528 although the client is 320 x 200; the fitting is left to
  // the painting.
  EXPECT_EQ(d->m_bmpBack.GetSize(), wxSize(817, 528));
  // The system menu has no About or Help unless asked for, and never a maximise item.
  wxMenu* sys = d->GetSystemMenu();
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(sys->FindItem(kSysCmdAbout), nullptr);
  EXPECT_EQ(sys->FindItem(MenuIdForSysCommand(SC_MAXIMIZE)), nullptr);
  EXPECT_NE(sys->FindItem(MenuIdForSysCommand(SC_CLOSE)), nullptr);
}

// Builds the dialog by hand instead of with Make, because the flag for the extra menu items must
// be set before the template is loaded.
TEST_F(BaseDialogTest, AboutAndHelpItemsAndCommands) {
  dlg = new TestDialog(1);
  dlg->m_bSysMenuItems = true;
  ASSERT_TRUE(dlg->CreateFromTemplate());
  wxMenu* sys = dlg->GetSystemMenu();
  ASSERT_NE(sys->FindItem(kSysCmdAbout), nullptr);
  EXPECT_EQ(sys->FindItem(kSysCmdAbout)->GetItemLabelText(), "About Orvo...");
  ASSERT_NE(sys->FindItem(kSysCmdHelp), nullptr);
  EXPECT_EQ(dlg->m_bmpBack.GetSize(), wxSize(400, 300));  // style 1: bitmap 205
  SendSysCommand(dlg, kSysCmdAbout);
  EXPECT_EQ(env.aboutShown, 1);
  // Help goes to the program's one help routine through the environment.
  SendSysCommand(dlg, kSysCmdHelp);
  EXPECT_EQ(env.helpShown, 1);

  // An empty About text leaves the item out; an empty Help text too.
  env.strings[101] = u"";
  env.strings[153] = u"";
  // This second dialog is not held by the fixture, so the test destroys it itself.
  auto* other = new TestDialog;
  other->m_bSysMenuItems = true;
  ASSERT_TRUE(other->CreateFromTemplate());
  EXPECT_EQ(other->GetSystemMenu()->FindItem(kSysCmdAbout), nullptr);
  EXPECT_EQ(other->GetSystemMenu()->FindItem(kSysCmdHelp), nullptr);
  other->Destroy();
}

// The 120 x 40 logo sits at (687, 2) in the 817 x 484 background. One inner pixel and the logo's
// last pixel are compared, the latter at (806, 41), which shows that it was copied unscaled.
TEST_F(BaseDialogTest, LogoIsComposedIntoTheTabContainerBackground) {
  TestDialog* d = Make(2);
  ASSERT_EQ(d->m_bmpBack.GetSize(), wxSize(817, 484));
  wxImage bg = d->m_bmpBack.ConvertToImage();
  wxImage logo(SourcePath("skin/logo.bmp"));
  ASSERT_TRUE(logo.IsOk());
  EXPECT_EQ(PixelAt(bg, 687 + 20, 2 + 20), PixelAt(logo, 20, 20));
  EXPECT_EQ(PixelAt(bg, 687 + 119, 2 + 39), PixelAt(logo, 119, 39));
}

// Empty text passes, as do digits with '+', '*' and '#'. The rejected text holds two letters but
// brings up one message, so the check stops at the first bad character or reports once at the end.
TEST_F(BaseDialogTest, IsValidNumberShowsMessage195Once) {
  TestDialog* d = Make();
  EXPECT_TRUE(d->IsValidNumber(u""));
  EXPECT_TRUE(d->IsValidNumber(u"+44*12#3"));
  EXPECT_TRUE(env.messageBoxes.empty());
  EXPECT_FALSE(d->IsValidNumber(u"12a4b"));
  ASSERT_EQ(env.messageBoxes.size(), 1u);
  EXPECT_EQ(env.messageBoxes[0], env.strings[195]);
}

// Types character by character in both modes: dial mode lets '*' through and drops ';', the other
// mode does the reverse, and letters are dropped in dial mode.
TEST_F(BaseDialogTest, NumberEditDropsLettersWhileTyping) {
  TestDialog* d = Make();
  auto* edit = dynamic_cast<CNumberEdit*>(d->GetDlgItem(1002));
  ASSERT_NE(edit, nullptr);
  edit->SetFocus();
  for (char c : std::string("12a3;*")) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = c;
    key.m_uniChar = static_cast<wxChar>(c);
    key.SetEventObject(edit);
    // A made-up key event types nothing by itself. Handled means that the filter dropped the
    // character; unhandled means that it passed, and the test then writes it in place of the
    // control.
    if (edit->GetEventHandler()->ProcessEvent(key)) continue;  // dropped
    edit->WriteText(wxString(static_cast<wxChar>(c)));      // what the control would type
  }
  // Of "12a3;*" the 'a' and the ';' are dropped.
  EXPECT_EQ(edit->GetValue(), "123*");
  edit->m_bDialMode = false;
  edit->Clear();
  for (char c : std::string("1;2*+")) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = c;
    key.m_uniChar = static_cast<wxChar>(c);
    key.SetEventObject(edit);
    if (!edit->GetEventHandler()->ProcessEvent(key)) edit->WriteText(wxString(static_cast<wxChar>(c)));
  }
  // Of "1;2*+" the '*' is dropped.
  EXPECT_EQ(edit->GetValue(), "1;2+");
  EXPECT_FALSE(d->IsValidNumber(platform::Utf8ToWide("12a3")));
  // The typing above raised no message; the one counted here comes from the IsValidNumber call.
  EXPECT_EQ(env.messageBoxes.size(), 1u);
}

// Follows one skinned dialog through installation, a repeated installation and painting. The frame
// takes 4 pixels left, right and below and 24 above, which explains the sizes and offsets expected
// here.
TEST_F(BaseDialogTest, SkinStyleInstallsTheFrameAndSkinsButtons) {
  TestDialog* d = Make(0, true);
  ASSERT_TRUE(d->m_skin.IsLoaded());
  ASSERT_TRUE(d->m_skin.IsInstalled());
  const CFrameGeometry& g = d->m_skin.Geometry();
  EXPECT_EQ(g.CaptionHeight(), 24);
  // The window grew by the frame and its controls moved inside it.
  EXPECT_EQ(d->GetClientSize(), wxSize(320 + 4 + 4, 200 + 24 + 4));
  // The template's (20, 150) plus the frame's 4 and 24.
  EXPECT_EQ(d->GetDlgItem(1)->GetPosition(), wxPoint(24, 174));
  EXPECT_EQ(d->m_buttons.size(), 2u);
  EXPECT_TRUE(dynamic_cast<CSkinButton*>(d->GetDlgItem(1001))->Skin()->IsSkinLoaded());
  // A second skin pass does not skin the buttons twice. The styles the skin
  // took off are put back first, as callers of a reload do.
  d->SetWindowStyleFlag(d->GetWindowStyleFlag() | wxSYSTEM_MENU | wxMINIMIZE_BOX);
  d->m_bSkinButtons = true;
  d->SetSkinStyle(0);
  EXPECT_EQ(d->m_buttons.size(), 2u);
  // The same position as before: the frame's offset must not be added again, which would give (28,
  // 198).
  EXPECT_EQ(d->GetDlgItem(1)->GetPosition(), wxPoint(24, 174));
  // Caption pixels: the rounded corner is key colour, so outside the shape.
  wxImage img = Snapshot(d);
  const int W = d->GetClientSize().x;
  EXPECT_EQ(PixelAt(img, 0, 0), kKeyMagenta);
  EXPECT_EQ(PixelAt(img, W - 1, 0), kKeyMagenta);
  EXPECT_EQ(d->m_skin.HitTest(wxPoint(0, 0)), HTTOPLEFT);
  // A tiled piece of the caption: column 40 + (200 - 44) % 120 of the top image.
  wxImage top(SourcePath("skin/frame_top.bmp"));
  // (Other test programs on the display may take the activation: the
  // inactive look is the image's lower half.)
  const int look = d->m_skin.IsActive() ? 0 : 24;
  // For x 200 the sum is 40 + 156 % 120, that is 40 + 36, so column 76.
  EXPECT_EQ(PixelAt(img, 200, 6), PixelAt(top, 76, 6 + look));
  // The close button in its normal frame at the right end of the caption.
  wxImage close(SourcePath("skin/close.bmp"));
  ui::Rect r = d->m_skin.Geometry().ButtonRect(FrameButton::Close, W);
  // With W 328 the button covers x 304 to 319, as the right edge is exclusive.
  EXPECT_EQ(r, (ui::Rect{W - 24, 0, W - 8, 16}));
  EXPECT_EQ(PixelAt(img, r.left + 4, r.top + 8), PixelAt(close, 4, 8));
}

// An unknown style number leaves the frame out and the client size as it was, yet the two buttons
// are still taken over.
TEST_F(BaseDialogTest, UnknownStyleAndBrokenThemesKeepThePlainLook) {
  TestDialog* d = Make();
  d->m_bSkinButtons = true;
  d->SetSkinStyle(7);
  EXPECT_FALSE(d->m_skin.IsLoaded());
  EXPECT_FALSE(d->m_skin.IsInstalled());
  EXPECT_EQ(d->GetClientSize(), wxSize(320, 200));
  // The buttons are taken over but paint plain: no shape.
  ASSERT_EQ(d->m_buttons.size(), 2u);
  EXPECT_FALSE(d->m_buttons[0]->Skin()->IsSkinLoaded());
  EXPECT_TRUE(d->m_buttons[0]->Shape().IsEmpty());
}

// Walks the close button through hover, press and release. Its image holds frames 16 pixels wide
// side by side, so frame n starts at column 16 * n: 16 for pressed, 32 for hover.
TEST_F(BaseDialogTest, CaptionButtonsShowHoverAndPressAndClose) {
  TestDialog* d = Make(0, true);
  const int W = d->GetClientSize().x;
  ui::Rect r = d->m_skin.Geometry().ButtonRect(FrameButton::Close, W);
  wxPoint mid(r.left + 4, r.top + 8);
  wxImage close(SourcePath("skin/close.bmp"));
  Mouse(d, wxEVT_MOTION, mid);
  EXPECT_EQ(d->m_skin.HoverCode(), HTCLOSE);
  EXPECT_EQ(PixelAt(Snapshot(d), mid.x, mid.y), PixelAt(close, 32 + 4, 8));  // hover frame 2
  Mouse(d, wxEVT_LEFT_DOWN, mid);
  EXPECT_EQ(d->m_skin.PressedCode(), HTCLOSE);
  EXPECT_EQ(PixelAt(Snapshot(d), mid.x, mid.y), PixelAt(close, 16 + 4, 8));  // pressed frame 1
  // The press alone must not close the dialog; the release does.
  EXPECT_TRUE(d->IsShown());
  Mouse(d, wxEVT_LEFT_UP, mid);
  EXPECT_FALSE(d->IsShown());
}

// The release decides: a press on the top border followed by a release over the close button
// closes the dialog as well.
TEST_F(BaseDialogTest, ReleaseOverCloseClosesAfterAPressElsewhereOnTheFrame) {
  TestDialog* d = Make(0, true);
  const int W = d->GetClientSize().x;
  ui::Rect r = d->m_skin.Geometry().ButtonRect(FrameButton::Close, W);
  Mouse(d, wxEVT_LEFT_DOWN, wxPoint(W / 2, 2));  // top border
  Mouse(d, wxEVT_LEFT_UP, wxPoint(r.left + 2, r.top + 2));
  EXPECT_FALSE(d->IsShown());
}

// Drags by sending a press, one motion and a release, first on the caption, then on the bottom
// right corner and last on the left edge.
TEST_F(BaseDialogTest, DraggingTheCaptionMovesAndTheCornerSizes) {
  TestDialog* d = Make(0, true);
  d->Move(100, 100);
  PumpEvents();
  wxPoint start = d->GetPosition();
  wxSize size = d->GetSize();
  Mouse(d, wxEVT_LEFT_DOWN, wxPoint(120, 12));
  Mouse(d, wxEVT_MOTION, wxPoint(120 + 30, 12 + 20));
  // The release repeats the client point of the motion although the window has moved by then. The
  // position must still be off by (30, 20) once, so the release adds no second step.
  Mouse(d, wxEVT_LEFT_UP, wxPoint(120 + 30, 12 + 20));
  EXPECT_EQ(d->GetPosition(), start + wxPoint(30, 20));
  EXPECT_EQ(d->GetSize(), size);
  EXPECT_TRUE(d->IsShown());

  // The last pixel inside the window, as the right and bottom edges are exclusive.
  wxPoint corner(size.x - 1, size.y - 1);
  Mouse(d, wxEVT_LEFT_DOWN, corner);
  Mouse(d, wxEVT_MOTION, corner + wxPoint(40, 25));
  Mouse(d, wxEVT_LEFT_UP, corner + wxPoint(40, 25));
  EXPECT_EQ(d->GetSize(), size + wxSize(40, 25));
  // Never smaller than the frame's images allow.
  wxPoint left(0, 100);
  Mouse(d, wxEVT_LEFT_DOWN, left);
  // Pulls the left edge 2000 pixels to the right, far past the right edge, so the minimum width
  // has to stop it.
  Mouse(d, wxEVT_MOTION, left + wxPoint(2000, 0));
  Mouse(d, wxEVT_LEFT_UP, left + wxPoint(2000, 0));
  EXPECT_EQ(d->GetSize().x, d->m_skin.Geometry().MinTrackSize().width);
}

// With caption moves switched off, the same kind of drag that moves the dialog in the test above
// must leave it in place.
TEST_F(BaseDialogTest, TabContainerCaptionDoesNotMove) {
  TestDialog* d = Make(2, true);
  d->m_skin.SetCaptionMoves(false);
  wxPoint start = d->GetPosition();
  Mouse(d, wxEVT_LEFT_DOWN, wxPoint(120, 12));
  Mouse(d, wxEVT_MOTION, wxPoint(150, 40));
  Mouse(d, wxEVT_LEFT_UP, wxPoint(150, 40));
  EXPECT_EQ(d->GetPosition(), start);
}

// Takes the skin through its states, where m_nState is 0 for normal, 1 for maximised and 2 for
// minimised, and records the layout messages that reach the main window.
TEST_F(BaseDialogTest, MinimiseHidesAndSystemCommandsDriveTheState) {
  TestDialog* d = Make(0, true);
  // Stands in for the main window. It lives on the stack and is a child of `d`, so it must go
  // before its parent does; it leaves scope at the end of the test, ahead of TearDown.
  wxWindow main;
  std::vector<int> layout;
  main.Create(d, wxID_ANY);
  main.Bind(wxEVT_DASH_LAYOUT, [&](wxCommandEvent& e) { layout.push_back(e.GetInt()); });
  CDialogSkin::SetMainWindow(&main);
  const int W = d->GetClientSize().x;
  ui::Rect m = d->m_skin.Geometry().ButtonRect(FrameButton::Minimise, W);
  Mouse(d, wxEVT_LEFT_DOWN, wxPoint(m.left + 3, m.top + 3));
  Mouse(d, wxEVT_LEFT_UP, wxPoint(m.left + 3, m.top + 3));
  EXPECT_FALSE(d->IsShown());
  EXPECT_EQ(d->m_skin.m_nState, 2);
  SendSysCommand(d, SC_RESTORE);
  EXPECT_TRUE(d->IsShown());
  EXPECT_EQ(d->m_skin.m_nState, 0);
  SendSysCommand(d, SC_MAXIMIZE);
  EXPECT_EQ(d->m_skin.m_nState, 1);
  SendSysCommand(d, SC_RESTORE);
  EXPECT_EQ(d->m_skin.m_nState, 0);
  // Two messages for four changes of state: maximising asks for the full layout and restoring from
  // it for the compact one, while minimising and restoring from there send nothing.
  EXPECT_EQ(layout, (std::vector<int>{kMsgFullLayout, kMsgCompactLayout}));
  // The skin class holds this pointer statically, so it is cleared before `main` goes out of
  // scope.
  CDialogSkin::SetMainWindow(nullptr);
}

// Covers shape, painting and clicks of one button. Its skin image holds frames 40 pixels wide:
// normal at column 0, pressed at 40 and disabled at 80. The `applied` counter runs on through the
// whole test, so each expected value builds on the one before.
TEST_F(BaseDialogTest, PressingASkinnedButton) {
  TestDialog* d = Make(0, true);
  auto* b = dynamic_cast<CSkinButton*>(d->GetDlgItem(1001));
  ASSERT_NE(b, nullptr);
  auto render = [&] {
    wxBitmap bmp(b->GetClientSize().x, b->GetClientSize().y, 24);
    {
      wxMemoryDC dc(bmp);
      b->Render(dc);
    }
    return bmp.ConvertToImage();
  };
  wxImage normal = render();
  wxImage skin(SourcePath("skin/button.bmp"));
  wxPoint mid(40, 14);
  // The key-coloured corner is not part of the button.
  EXPECT_EQ(b->Shape().Contains(0, 0), wxOutRegion);
  EXPECT_EQ(b->Shape().Contains(mid), wxInRegion);
  // Outside its shape the button shows the dialog, so its corner pixel equals the dialog's pixel
  // at the button's position.
  EXPECT_EQ(PixelAt(normal, 0, 0), PixelAt(Snapshot(d), b->GetPosition().x, b->GetPosition().y));
  // A press on the cut-off corner must not count as a press on the button.
  Mouse(b, wxEVT_LEFT_DOWN, wxPoint(0, 0));
  EXPECT_FALSE(b->State().Pressed());

  Mouse(b, wxEVT_MOTION, mid);
  Mouse(b, wxEVT_LEFT_DOWN, mid);
  EXPECT_TRUE(b->State().Pressed());
  wxImage pressed = render();
  // Frame 1 (pressed) centre, stretched: its border colour on the edge rows.
  EXPECT_EQ(PixelAt(pressed, 20, 0), PixelAt(skin, 40 + 20, 0));
  EXPECT_NE(PixelAt(pressed, 20, 0), PixelAt(normal, 20, 0));
  Mouse(b, wxEVT_LEFT_UP, mid);
  EXPECT_EQ(d->applied, 1);
  // Disabled: the disabled frame (2).
  b->Disable();
  EXPECT_EQ(PixelAt(render(), 20, 0), PixelAt(skin, 80 + 20, 0));
  b->Enable();

  // Press, move off, release: no click.
  Mouse(b, wxEVT_LEFT_DOWN, mid);
  Mouse(b, wxEVT_MOTION, wxPoint(200, 200));
  Mouse(b, wxEVT_LEFT_UP, wxPoint(200, 200));
  // Still 1: the pointer was off the button at the release.
  EXPECT_EQ(d->applied, 1);
  // A double click counts once.
  Mouse(b, wxEVT_MOTION, mid);
  Mouse(b, wxEVT_LEFT_DOWN, mid);
  Mouse(b, wxEVT_LEFT_UP, mid);
  Mouse(b, wxEVT_LEFT_DOWN, mid);
  Mouse(b, wxEVT_LEFT_DCLICK, mid);
  Mouse(b, wxEVT_LEFT_UP, mid);
  // The sequence holds two releases, yet the count goes from 1 to 2.
  EXPECT_EQ(d->applied, 2);
  // Space down and up on the focused button: one click.
  for (wxEventType t : {wxEVT_KEY_DOWN, wxEVT_KEY_UP}) {
    wxKeyEvent key(t);
    key.m_keyCode = WXK_SPACE;
    key.SetEventObject(b);
    b->GetEventHandler()->ProcessEvent(key);
  }
  EXPECT_EQ(d->applied, 3);
}

// Loads a series of faulty theme files, first into a skin without a window, then into the skin of
// a live dialog to see that its layout goes back and forth correctly.
TEST_F(BaseDialogTest, BrokenThemesFallBackOnThePlainLook) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs at the same time from sharing a folder.
  fs::path dir = fs::temp_directory_path() / ("ui_theme_" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const char* f : {"frame_top.bmp", "frame_left.bmp", "frame_right.bmp", "frame_bottom.bmp",
                        "close.bmp", "min.bmp"})
    fs::copy_file(SourcePath(std::string("skin/") + f), dir / f, fs::copy_options::overwrite_existing);
  auto write = [&](const char* name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned and loaded.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  };
  // A complete set of border images, so a theme built on it fails because of what is appended and
  // not because of the frame.
  const std::string borders =
      "[Personality]\nTop=frame_top.bmp\nLeft=frame_left.bmp\nRight=frame_right.bmp\n"
      "Bottom=frame_bottom.bmp\n";
  CDialogSkin skin;
  EXPECT_FALSE(skin.LoadSkin((dir / "missing.ini").string()));
  EXPECT_FALSE(skin.LoadSkin(write("nobottom.ini", "[Personality]\nTop=frame_top.bmp\n")));
  // One missing button image rejects the whole skin, although the four borders are fine.
  EXPECT_FALSE(skin.LoadSkin(write("badbutton.ini", borders + "ButtonCount=1\n[Button0]\nButtonImage=gone.bmp\n")));
  // The theme names itself as its top image: the file exists but is no bitmap.
  EXPECT_FALSE(skin.LoadSkin(write("notbmp.ini", "[Personality]\nTop=notbmp.ini\n")));
  // An action other than 0, 1, 2 is ignored, image or not.
  EXPECT_TRUE(skin.LoadSkin(write("odd.ini", borders + "ButtonCount=1\n[Button0]\nAction=7\n")));
  // Piece sizes far beyond the images and a frame count of 0: loads and paints.
  EXPECT_TRUE(skin.LoadSkin(write("huge.ini", borders +
      "TopTopHeight=5000\nTopBotHeight=9000\nLeftTopHeight=-3\nButtonCount=1\nButtonImgCount=0\n"
      "[Button0]\nButtonImage=close.bmp\nAction=0\n")));
  std::string longName(3000, 'x');
  EXPECT_FALSE(skin.LoadSkin(write("long.ini", "[Personality]\nTop=" + longName + ".bmp\n")));

  TestDialog* d = Make();
  d->m_bSkinButtons = true;
  // Here the frame is good and just the bitmap of the push buttons is missing, so the frame is
  // installed and the buttons stay plain.
  d->SetSkin(platform::Utf8ToWide(write("good.ini", borders + "[Buttons]\nBitmap=gone.bmp\n")));
  ASSERT_TRUE(d->m_skin.IsInstalled());
  EXPECT_EQ(d->GetDlgItem(1)->GetPosition(), wxPoint(24, 174));
  EXPECT_FALSE(d->m_buttonSkin.IsSkinLoaded());  // plain buttons
  EXPECT_TRUE(d->m_buttons[0]->Shape().IsEmpty());
  // A reload that fails puts the plain window back.
  EXPECT_FALSE(d->m_skin.LoadSkin(write("broken.ini", "[Personality]\nTop=gone.bmp\n")));
  EXPECT_EQ(d->GetClientSize(), wxSize(320, 200));
  // Back at the template's position: the frame's offset of (4, 24) has been taken off again.
  EXPECT_EQ(d->GetDlgItem(1)->GetPosition(), wxPoint(20, 150));
  wxImage img = Snapshot(d);  // paints without a frame
  EXPECT_NE(PixelAt(img, 0, 0), kKeyMagenta);
  // The skin with out-of-range pieces paints without reading outside its images.
  ASSERT_TRUE(d->m_skin.LoadSkin((dir / "huge.ini").string()));
  // The offset is added afresh to the restored position, so the failed load in between left no
  // remainder.
  EXPECT_EQ(d->GetDlgItem(1)->GetPosition(), wxPoint(24, 174));
  Snapshot(d);
  fs::remove_all(dir);
}

// Sends the menu events that choosing an item would send, with the ids that MenuIdForSysCommand
// gives, and checks that they reach the skin and the environment.
TEST_F(BaseDialogTest, SystemMenuItemsOfASkinnedWindow) {
  dlg = new TestDialog;
  dlg->m_bSysMenuItems = true;
  ASSERT_TRUE(dlg->CreateFromTemplate());
  dlg->m_bSkinButtons = true;
  dlg->SetSkinStyle(0);
  dlg->Show();
  PumpEvents();
  auto choose = [&](int command) {
    wxCommandEvent e(wxEVT_MENU, MenuIdForSysCommand(command));
    e.SetEventObject(dlg);
    dlg->GetEventHandler()->ProcessEvent(e);
  };
  choose(kSysCmdAbout);
  EXPECT_EQ(env.aboutShown, 1);
  choose(SC_MINIMIZE);
  EXPECT_FALSE(dlg->IsShown());
  EXPECT_EQ(dlg->m_skin.m_nState, 2);
  choose(SC_RESTORE);
  EXPECT_TRUE(dlg->IsShown());
  EXPECT_EQ(dlg->m_skin.m_nState, 0);
  // A menu command that is not a system-menu item passes by the skin.
  int other = 0;
  dlg->Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
    // Handlers bound later run first, so without the Skip this one would swallow the SC_CLOSE
    // chosen below.
    if (e.GetId() == 4242) ++other;
    else e.Skip();
  });
  wxCommandEvent e(wxEVT_MENU, 4242);
  e.SetEventObject(dlg);
  dlg->GetEventHandler()->ProcessEvent(e);
  EXPECT_EQ(other, 1);
  choose(SC_CLOSE);
  // Closing hides the dialog and leaves the object alive, so TearDown can still destroy it.
  EXPECT_FALSE(dlg->IsShown());
}

// The click goes to a frame that is no dialog of the toolkit, so it can reach the environment just
// through the application-wide filter.
TEST_F(BaseDialogTest, ClickWhileViewMessageIsActiveReachesTheMessageModule) {
  Make();  // installs the click filter
  auto* viewer = new wxFrame(nullptr, wxID_ANY, "View Message", wxDefaultPosition, wxSize(200, 100));
  viewer->Show();
  viewer->Raise();
  viewer->SetFocus();
  PumpEvents(10);
  // The filter looks at the active window, which a display without a window manager may not
  // provide; the test is skipped then instead of failing.
  if (wxGetActiveWindow() == nullptr ||
      wxGetTopLevelParent(wxGetActiveWindow()) != viewer) {
    viewer->Destroy();
    GTEST_SKIP() << "no active window on this display";
  }
  Mouse(viewer, wxEVT_LEFT_DOWN, wxPoint(5, 5));
  EXPECT_EQ(env.viewMessageClicks, 1);
  viewer->SetTitle("View message");  // the title must match exactly
  Mouse(viewer, wxEVT_LEFT_DOWN, wxPoint(5, 5));
  // The count stays at 1, as the titles differ in the case of one letter.
  EXPECT_EQ(env.viewMessageClicks, 1);
  viewer->Destroy();
}

}  // namespace
