// The connection part's dialogs under Xvfb with the built language pack,
// driven as a person drives them: the usage-alert settings.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "connection/windows/UsageAlertDlg.h"
#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/TestApp.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/PageSteps.h"
#include "platform/profile/IniFile.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {


// The result is false when the time runs out first, so a condition that stays false turns the call
// into a plain wait that keeps events flowing.
bool PumpUntil(const std::function<bool()>& done, int ms = 10000) { return dashgui::PumpUntil(done, ms); }

// Hidden windows are skipped, so a dialog that exists but isn't shown counts as absent and gives
// null.
template <typename T>
T* OpenWindow() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* t = dynamic_cast<T*>(w); t && t->IsShown()) return t;
  return nullptr;
}

// Null means either that no child has this id or that the child is of another type.
template <typename T>
T* Item(wxWindow* dlg, int id) {
  return dynamic_cast<T*>(dlg->FindWindow(id));
}

// ProcessEvent runs the handler before it returns, so a test can check the outcome on its next
// line. A failed ASSERT leaves only this helper, and the calling test goes on.
void Press(wxWindow* dlg, int id) {
  wxWindow* w = dlg->FindWindow(id);
  ASSERT_NE(w, nullptr);
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(w);
  w->GetEventHandler()->ProcessEvent(e);
}

void Toggle(wxWindow* dlg, int id, bool on) {
  auto* c = Item<wxCheckBox>(dlg, id);
  ASSERT_NE(c, nullptr);
  // SetValue changes the box without sending an event, so the click's event is built by hand
  // below, with the new state in its int as a real one has.
  c->SetValue(on);
  wxCommandEvent e(wxEVT_CHECKBOX, id);
  e.SetEventObject(c);
  e.SetInt(on ? 1 : 0);
  c->GetEventHandler()->ProcessEvent(e);
}

class ConnectionDialogsGui : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("conndlg-gui");
    ASSERT_NO_FATAL_FAILURE(dashgui::UseProgramFolder(root));
  }
  void TearDown() override {
    // Destroy only queues a top-level window for deletion, so events are pumped here before the
    // language pack and folder go. After 2 seconds the cleanup goes on regardless.
    PumpUntil([] { return OpenWindow<CUsageAlertDlg>() == nullptr; }, 2000);
    TheTestApp().messages.clear();
    TheTestApp().answer = nullptr;
    SetLanguagePack(nullptr);
    g_strAppDir.clear();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Loads the file afresh on each call, so it shows what reached the disk and not just the
  // globals. A missing key reads as empty.
  std::string Ini(const char* key) {
    platform::IniFile ini;
    ini.Load((root / "HSDPA.ini").string());
    return platform::WideToUtf8(ini.GetString(u"Internet", platform::Utf8ToWide(key), u""));
  }
  fs::path root;
};

TEST_F(ConnectionDialogsGui, UsageAlertResetsBadSettingsAndSaves) {
  // Year 0 is no date: the dialog starts from the defaults and saves them.
  Internet_nPromptYear = 0;
  // These values differ from the defaults on purpose: 7 turning into 50 below shows that the reset
  // took place.
  Internet_nPromptFluxVal = 7;
  Internet_nPromptDisconnEnable = 1;
  Internet_nPromptPwdConfirm = 1;
  // Shown without its modal loop, so that the test drives it.
  auto* dlg = new CUsageAlertDlg(nullptr);
  ASSERT_TRUE(dlg->CreateFromTemplate());
  dlg->Show();
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(Item<wxTextCtrl>(dlg, CUsageAlertDlg::kVolume)->GetValue(), "50");
  EXPECT_EQ(Item<wxTextCtrl>(dlg, CUsageAlertDlg::kHours)->GetValue(), "10");
  EXPECT_EQ(Item<wxTextCtrl>(dlg, CUsageAlertDlg::kMinutes)->GetValue(), "0");
  EXPECT_TRUE(Item<wxRadioButton>(dlg, CUsageAlertDlg::kRadioVolume)->GetValue());
  EXPECT_FALSE(Item<wxTextCtrl>(dlg, CUsageAlertDlg::kHours)->IsEnabled());
  EXPECT_FALSE(Item<wxCheckBox>(dlg, CUsageAlertDlg::kPassword)->IsEnabled());
  // No button has been pressed yet, so opening the dialog alone has put the defaults in both the
  // globals and the file.
  EXPECT_EQ(Internet_nPromptFluxVal, 50);
  EXPECT_NE(Internet_nPromptYear, 0);
  EXPECT_EQ(Ini("Internet_nPromptFluxVal"), "50");

  // The disconnect option enables the password option and disables the
  // prompt; switching it off clears and disables the password option.
  Toggle(dlg, CUsageAlertDlg::kPrompt, true);
  // The prompt was ticked first, so finding it unticked afterwards shows that this option cleared
  // it.
  Toggle(dlg, CUsageAlertDlg::kDisconnect, true);
  EXPECT_FALSE(Item<wxCheckBox>(dlg, CUsageAlertDlg::kPrompt)->GetValue());
  EXPECT_FALSE(Item<wxCheckBox>(dlg, CUsageAlertDlg::kPrompt)->IsEnabled());
  EXPECT_TRUE(Item<wxCheckBox>(dlg, CUsageAlertDlg::kPassword)->IsEnabled());
  Toggle(dlg, CUsageAlertDlg::kPassword, true);
  Toggle(dlg, CUsageAlertDlg::kDisconnect, false);
  EXPECT_FALSE(Item<wxCheckBox>(dlg, CUsageAlertDlg::kPassword)->GetValue());
  EXPECT_FALSE(Item<wxCheckBox>(dlg, CUsageAlertDlg::kPassword)->IsEnabled());

  // A limit above 4096 MB; a word in an edit is refused and nothing saved.
  Toggle(dlg, CUsageAlertDlg::kDisconnect, true);
  Item<wxTextCtrl>(dlg, CUsageAlertDlg::kVolume)->ChangeValue("abc");
  Press(dlg, 1);
  ASSERT_FALSE(TheTestApp().messages.empty());
  EXPECT_EQ(TheTestApp().messages.back(), CUsageAlertDlg::kTextNotInteger);
  // The box is ticked on screen, but the refused save leaves the global at 0. It becomes 1 only
  // after the valid save below.
  EXPECT_EQ(Internet_nPromptDisconnEnable, 0);
  Item<wxTextCtrl>(dlg, CUsageAlertDlg::kVolume)->ChangeValue("9999");
  Press(dlg, 1);
  // The earlier refusal is still in the list, so only the newest message is compared.
  EXPECT_EQ(TheTestApp().messages.back(), LangString(CUsageAlertDlg::kMsgSaved));
  EXPECT_TRUE(dlg->IsShown());  // saving keeps it open
  EXPECT_EQ(Internet_nPromptFluxVal, 9999);
  EXPECT_EQ(Internet_nPromptDisconnEnable, 1);
  EXPECT_EQ(Ini("Internet_nPromptFluxVal"), "9999");
  EXPECT_EQ(Ini("Internet_nPromptDisconnEnable"), "1");
  dlg->Destroy();
}

}  // namespace
