#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>

#include "ui/BaseDialog.h"
#include "ui/NumberEdit.h"
#include "ui/SkinButton.h"
#include "ui/tests/UiTestEnv.h"

namespace {

class TestDialog : public CBaseDialog {
 public:
  explicit TestDialog(int style = 0) : CBaseDialog(500, nullptr) { m_nBackStyle = style; }
  int shown = 0;
  int applied = 0;
  bool OnDialogShown() override {
    ++shown;
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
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

class BaseDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    FillTestEnvironment(env);
    SetUiEnvironment(&env);
  }
  void TearDown() override {
    if (dlg) dlg->Destroy();
    PumpEvents();
    SetUiEnvironment(nullptr);
  }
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
  void Mouse(wxWindow* w, wxEventType type, wxPoint p) {
    wxMouseEvent e(type);
    e.SetPosition(p);
    e.SetEventObject(w);
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION) e.SetLeftDown(type == wxEVT_LEFT_DOWN);
    w->GetEventHandler()->ProcessEvent(e);
  }
  wxImage Snapshot(CBaseDialog* d) {
    wxSize s = d->GetClientSize();
    wxBitmap bmp(s.x, s.y, 24);
    {
      wxMemoryDC dc(bmp);
      d->Render(dc);
    }
    return bmp.ConvertToImage();
  }
  CMemoryUiEnvironment env;
  TestDialog* dlg = nullptr;
};

TEST_F(BaseDialogTest, BuildsControlsFromTheTemplateAndReloadsSettings) {
  TestDialog* d = Make();
  EXPECT_EQ(d->shown, 1);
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
  EXPECT_EQ(d->m_bmpBack.GetSize(), wxSize(817, 528));
  // The system menu has no About or Help unless asked for, and never a maximise item.
  wxMenu* sys = d->GetSystemMenu();
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(sys->FindItem(kSysCmdAbout), nullptr);
  EXPECT_EQ(sys->FindItem(MenuIdForSysCommand(SC_MAXIMIZE)), nullptr);
  EXPECT_NE(sys->FindItem(MenuIdForSysCommand(SC_CLOSE)), nullptr);
}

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
  env.settings[UiSetting::HelpFile] = u"/nonexistent/help.html";
  SendSysCommand(dlg, kSysCmdHelp);
  ASSERT_EQ(env.messageBoxes.size(), 1u);
  EXPECT_EQ(env.messageBoxes[0], env.strings[154]);

  // An empty About text leaves the item out; an empty Help text too.
  env.strings[101] = u"";
  env.strings[153] = u"";
  auto* other = new TestDialog;
  other->m_bSysMenuItems = true;
  ASSERT_TRUE(other->CreateFromTemplate());
  EXPECT_EQ(other->GetSystemMenu()->FindItem(kSysCmdAbout), nullptr);
  EXPECT_EQ(other->GetSystemMenu()->FindItem(kSysCmdHelp), nullptr);
  other->Destroy();
}

TEST_F(BaseDialogTest, LogoIsComposedIntoTheTabContainerBackground) {
  TestDialog* d = Make(2);
  ASSERT_EQ(d->m_bmpBack.GetSize(), wxSize(817, 484));
  wxImage bg = d->m_bmpBack.ConvertToImage();
  wxImage logo(SourcePath("skin/logo.bmp"));
  ASSERT_TRUE(logo.IsOk());
  EXPECT_EQ(PixelAt(bg, 687 + 20, 2 + 20), PixelAt(logo, 20, 20));
  EXPECT_EQ(PixelAt(bg, 687 + 119, 2 + 39), PixelAt(logo, 119, 39));
}

TEST_F(BaseDialogTest, IsValidNumberShowsMessage195Once) {
  TestDialog* d = Make();
  EXPECT_TRUE(d->IsValidNumber(u""));
  EXPECT_TRUE(d->IsValidNumber(u"+44*12#3"));
  EXPECT_TRUE(env.messageBoxes.empty());
  EXPECT_FALSE(d->IsValidNumber(u"12a4b"));
  ASSERT_EQ(env.messageBoxes.size(), 1u);
  EXPECT_EQ(env.messageBoxes[0], env.strings[195]);
}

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
    if (edit->GetEventHandler()->ProcessEvent(key)) continue;  // dropped
    edit->WriteText(wxString(static_cast<wxChar>(c)));      // what the control would type
  }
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
  EXPECT_EQ(edit->GetValue(), "1;2+");
  EXPECT_FALSE(d->IsValidNumber(platform::Utf8ToWide("12a3")));
  EXPECT_EQ(env.messageBoxes.size(), 1u);
}

TEST_F(BaseDialogTest, SkinStyleInstallsTheFrameAndSkinsButtons) {
  TestDialog* d = Make(0, true);
  ASSERT_TRUE(d->m_skin.IsLoaded());
  ASSERT_TRUE(d->m_skin.IsInstalled());
  const CFrameGeometry& g = d->m_skin.Geometry();
  EXPECT_EQ(g.CaptionHeight(), 24);
  // The window grew by the frame and its controls moved inside it.
  EXPECT_EQ(d->GetClientSize(), wxSize(320 + 4 + 4, 200 + 24 + 4));
  EXPECT_EQ(d->GetDlgItem(1)->GetPosition(), wxPoint(24, 174));
  EXPECT_EQ(d->m_buttons.size(), 2u);
  EXPECT_TRUE(dynamic_cast<CSkinButton*>(d->GetDlgItem(1001))->Skin()->IsSkinLoaded());
  // A second skin pass does not skin the buttons twice. The styles the skin
  // took off are put back first, as callers of a reload do.
  d->SetWindowStyleFlag(d->GetWindowStyleFlag() | wxSYSTEM_MENU | wxMINIMIZE_BOX);
  d->m_bSkinButtons = true;
  d->SetSkinStyle(0);
  EXPECT_EQ(d->m_buttons.size(), 2u);
  EXPECT_EQ(d->GetDlgItem(1)->GetPosition(), wxPoint(24, 174));
  // Caption pixels: the rounded corner is key colour, so outside the shape.
  wxImage img = Snapshot(d);
  const int W = d->GetClientSize().x;
  EXPECT_EQ(PixelAt(img, 0, 0), kKeyMagenta);
  EXPECT_EQ(PixelAt(img, W - 1, 0), kKeyMagenta);
  EXPECT_EQ(d->m_skin.HitTest(wxPoint(0, 0)), HTTOPLEFT);
  // A tiled piece of the caption: column 40 + (200 - 44) % 120 of the top image.
  wxImage top(SourcePath("skin/frame_top.bmp"));
  EXPECT_EQ(PixelAt(img, 200, 6), PixelAt(top, 76, 6));
  // The close button in its normal frame at the right end of the caption.
  wxImage close(SourcePath("skin/close.bmp"));
  ui::Rect r = d->m_skin.Geometry().ButtonRect(FrameButton::Close, W);
  EXPECT_EQ(r, (ui::Rect{W - 24, 0, W - 8, 16}));
  EXPECT_EQ(PixelAt(img, r.left + 4, r.top + 8), PixelAt(close, 4, 8));
}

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

}  // namespace
