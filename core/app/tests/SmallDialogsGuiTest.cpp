// The core's small dialogs under Xvfb with the built language pack: the exit
// choice's exits, the progress windows (Enter and Esc swallowed, the bar,
// ended by their owner before or while they run) and the identity window.
// The hot-key window and the main window's progress run are driven in the
// main window's tests.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>

#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/TestApp.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/SmallDialogs.h"
#include "tests/support/TempDir.h"
#include "ui/SkinDraw.h"

namespace fs = std::filesystem;

namespace {

// Runs `answer` on the modal dialog of type T once it is up.
template <typename T>
void WhenModal(std::function<void(T*)> answer) {
  wxTheApp->CallAfter([answer] {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<T*>(w); d && d->IsModal()) {
        answer(d);
        return;
      }
    WhenModal<T>(answer);
  });
}

void PressButton(wxWindow* d, int id) {
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(d->FindWindow(id) ? d->FindWindow(id) : d);
  d->GetEventHandler()->ProcessEvent(e);
}

// A key pressed while the dialog is active: the top-level window's key hook
// sees it first, as the toolkit delivers keys.
void PressKey(wxWindow* d, int key) {
  wxKeyEvent e(wxEVT_CHAR_HOOK);
  e.m_keyCode = key;
  e.SetEventObject(d);
  d->GetEventHandler()->ProcessEvent(e);
}

wxString LabelOf(wxWindow* d, int id) {
  wxWindow* w = d->FindWindow(id);
  if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) return edit->GetValue();
  return w ? w->GetLabel() : wxString();
}

class SmallDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("small-dialogs");
    ASSERT_NO_FATAL_FAILURE(dashgui::UseProgramFolder(root));
  }
  void TearDown() override {
    TheTestApp().messages.clear();
    SetLanguagePack(nullptr);
    g_strAppDir.clear();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
};

TEST_F(SmallDialogs, ExitChoiceByButtonKeyAndCloseBox) {
  struct Case {
    const char* how;
    std::function<void(CExitDlg*)> act;
    int choice;
  };
  const Case cases[] = {
      {"exit", [](CExitDlg* d) { PressButton(d, CExitDlg::kExit); }, 1},
      {"exit and remove", [](CExitDlg* d) { PressButton(d, CExitDlg::kExitAndRemove); }, 2},
      {"cancel", [](CExitDlg* d) { PressButton(d, 2); }, 0},
      {"Esc", [](CExitDlg* d) { PressKey(d, WXK_ESCAPE); }, 0},
      {"close box", [](CExitDlg* d) { d->Close(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    WhenModal<CExitDlg>(c.act);
    CExitDlg dlg(nullptr);
    EXPECT_EQ(dlg.DoModal(), 2);  // every road closes as Cancel does
    EXPECT_EQ(dlg.m_nExitChoice, c.choice);
  }
}

TEST_F(SmallDialogs, ProgressWindowSwallowsEnterAndEscAndIsEndedByItsOwner) {
  g_strProgressText = LangString(426);
  ASSERT_FALSE(g_strProgressText.empty());
  bool checked = false;
  WhenModal<CProgressDlg>([&](CProgressDlg* d) {
    EXPECT_EQ(LabelOf(d, CProgressDlg::kText), ToWx(LangString(426)));
    auto* bar = dynamic_cast<wxGauge*>(d->FindWindow(CProgressWindow::kBar));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetRange(), 4);
    for (int key : {WXK_RETURN, WXK_NUMPAD_ENTER, WXK_ESCAPE}) PressKey(d, key);
    d->Close();  // WM_CLOSE from the close box's road does not end it either
    EXPECT_TRUE(d->IsModal());
    d->StepIt();
    d->StepIt();
    EXPECT_EQ(d->GetPos(), 4);
    d->StepIt();  // past the upper bound the bar starts again
    EXPECT_EQ(d->GetPos(), 2);
    d->SetPos(99);
    EXPECT_EQ(d->GetPos(), 4);
    checked = true;
    d->PostClose();
  });
  CProgressDlg dlg(nullptr, 4, 2);
  EXPECT_EQ(dlg.DoModal(), 2);
  EXPECT_TRUE(checked);
}

TEST_F(SmallDialogs, ProgressEndedBeforeItsRunStartsEndsAtOnce) {
  CProgressMsgDlg dlg(nullptr, 3, 1);
  dlg.m_strText = u"left over";
  dlg.PostClose();
  EXPECT_EQ(dlg.DoModal(), 2);
  EXPECT_TRUE(dlg.m_strText.empty());  // emptied when it opens
}

TEST_F(SmallDialogs, MessageProgressShowsItsOwnText) {
  WhenModal<CProgressMsgDlg>([](CProgressMsgDlg* d) {
    EXPECT_EQ(LabelOf(d, CProgressMsgDlg::kText), "");
    d->m_strText = u"Sending 1 of 3";
    d->UpdateData(false);
    EXPECT_EQ(LabelOf(d, CProgressMsgDlg::kText), "Sending 1 of 3");
    PressKey(d, WXK_RETURN);
    d->StepIt();
    EXPECT_EQ(d->GetPos(), 1);
    EXPECT_TRUE(d->IsModal());
    d->PostClose();
  });
  CProgressMsgDlg dlg(nullptr, 3, 1);
  EXPECT_EQ(dlg.DoModal(), 2);
  EXPECT_EQ(dlg.m_strText, u"Sending 1 of 3");
}

TEST_F(SmallDialogs, IdentityWindowByMode) {
  const platform::WString longId(130, u'7');
  struct Case {
    int mode;
    int title;
    platform::WString shown;
  };
  const Case cases[] = {
      {0, CIdentityDlg::kTitleIdentity, longId.substr(0, 100)},  // at most 100 characters
      {1, CIdentityDlg::kTitleFirmware, u"FW 1.2.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    WhenModal<CIdentityDlg>([&](CIdentityDlg* d) {
      EXPECT_EQ(d->GetTitle(), ToWx(LangString(c.title)));
      EXPECT_EQ(LabelOf(d, CIdentityDlg::kText), ToWx(c.shown));
      PressButton(d, 1);
    });
    CIdentityDlg dlg(nullptr, c.mode, longId, u"FW 1.2.3");
    EXPECT_EQ(dlg.DoModal(), 1);
  }
}

}  // namespace
