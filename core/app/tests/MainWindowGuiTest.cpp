// The main window under Xvfb against the simulated modem, driven as a person
// would: tab buttons (refusals, the password prompt cancelled and accepted,
// the slide ending in place), the web button, the status row, the tray
// under a real system tray, the hot key pressed with xdotool, suspend and
// resume through a private D-Bus daemon with a stand-in logind, and the
// password dialogs.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/TestApp.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/AboutDlg.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/PasswordDlg.h"
#include "core/windows/SmallDialogs.h"
#include "core/windows/TabDialog.h"
#include "platform/win32/Clock.h"
#include "platform/x11/WindowList.h"
#include "tests/support/StandInLogind.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/AtModem.h"
#include "ui/BitmapStatic.h"
#include "ui/HoverButton.h"

namespace fs = std::filesystem;
using platform::W;
extern char** environ;

namespace {

using dashgui::PumpUntil;

void Click(wxWindow* w) {
  for (wxEventType t : {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
    wxMouseEvent e(t);
    e.SetPosition(wxPoint(5, 5));
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  }
}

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

void Type(wxWindow* dialog, int id, const char* text) {
  auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
  ASSERT_NE(edit, nullptr);
  edit->Clear();
  // One character at a time, as typed: the field's limit applies.
  for (const char* c = text; *c; ++c) edit->WriteText(wxString(*c));
}

void PressOk(wxDialog* d) {
  wxCommandEvent e(wxEVT_BUTTON, 1);
  e.SetEventObject(d);
  d->GetEventHandler()->ProcessEvent(e);
}

void PressCancel(wxDialog* d) {
  wxCommandEvent e(wxEVT_BUTTON, 2);
  e.SetEventObject(d);
  d->GetEventHandler()->ProcessEvent(e);
}

class MainWindowGui : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("mainwindow-gui");
    ASSERT_NO_FATAL_FAILURE(dashgui::UseProgramFolder(root));
    // Windows read the settings file again when they open: what a test
    // sets is saved.
    Main_nCall = 1;
    Main_nHelp = 1;
    ASSERT_EQ(SaveSettings(), 0);
    g_bAppLocked = false;
    g_bNetConnected = 0;
    platform::SetClock(&fast);
    ASSERT_TRUE(sim.Start());
  }
  void Open() {
    CDashboardDlg::Context ctx;
    ASSERT_NO_FATAL_FAILURE(dashgui::OpenDashboard(sim, port, ctx, dlg));
    ASSERT_TRUE(PumpUntil([&] { return !dlg->StatusLabel(1136)->Text().empty(); }));
    ASSERT_TRUE(PumpUntil([&] { return port->GetState() == CModemPort::kReady; }));
    tabs = dlg->TabDialog();
    ASSERT_NE(tabs, nullptr);
  }
  void TearDown() override {
    dashgui::CloseDashboard(sim, port, dlg);
    dashgui::LeaveProgramFolder(root);
  }
  // Clicks a tab button and lets the slide end.
  void ClickTab(int id) {
    CHoverButton* b = tabs->Button(id);
    ASSERT_NE(b, nullptr);
    Click(b);
    PumpUntil([&] { return !tabs->Sliding(); });
  }
  int PageIndex() {
    for (int i = 0; i < tabs->PageCount(); ++i)
      if (tabs->Page(i) == tabs->CurrentPage()) return i;
    return -1;
  }

  platform::ScaledClock fast{20};
  fs::path root;
  modemsim::AtModem sim;
  std::unique_ptr<CModemPort> port;
  CDashboardDlg* dlg = nullptr;
  CTabDialog* tabs = nullptr;
};

TEST_F(MainWindowGui, StatusRowShowsTheNetwork) {
  Open();
  EXPECT_EQ(dlg->StatusLabel(1131)->BitmapId(), 232u);  // signal 3
  EXPECT_EQ(dlg->StatusLabel(1136)->Text(), W("Orvo Net"));
  EXPECT_EQ(dlg->StatusLabel(1138)->BitmapId(), 249u);
  sim.Inject("+RSSI: 6");
  EXPECT_TRUE(PumpUntil([&] { return dlg->StatusLabel(1131)->BitmapId() == 242u; }));
  EXPECT_TRUE(dlg->StatusLabel(1136)->Text().empty());
  sim.Inject("Srv status: 0");
  EXPECT_TRUE(PumpUntil([&] { return dlg->StatusLabel(1139)->Text() == LangString(387); }));
  EXPECT_EQ(dlg->StatusLabel(1138)->BitmapId(), 242u);
  // The label above wx's id range is reached too.
  sim.Inject("+HVPRIV: 1");
  EXPECT_TRUE(PumpUntil([&] { return dlg->StatusLabel(51272)->BitmapId() == 381u; }));
}

TEST_F(MainWindowGui, TabButtonsRefusalsPasswordAndSlide) {
  Open();
  // Start-up shows page 0 in the full layout.
  EXPECT_EQ(PageIndex(), 0);
  EXPECT_EQ(g_bCompactLayout.load(), 0);
  ClickTab(CTabDialog::kBtnPhonebook);
  EXPECT_EQ(PageIndex(), 5);
  EXPECT_EQ(tabs->Caption(), LangString(15433));
  // The slide ends with the page in place.
  EXPECT_EQ(tabs->CurrentPage()->GetPosition(), wxPoint(0, 0));
  EXPECT_TRUE(tabs->CurrentPage()->IsShown());
  EXPECT_TRUE(tabs->Button(CTabDialog::kBtnPhonebook)->IsChecked());
  EXPECT_FALSE(tabs->Button(CTabDialog::kBtnConnect)->IsChecked());
  // The same tab again in the full layout: back to the compact frame state.
  ClickTab(CTabDialog::kBtnPhonebook);
  EXPECT_EQ(dlg->FrameState(), 0);

  // The web button while not connected.
  ClickTab(CTabDialog::kBtnWeb);
  ASSERT_FALSE(TheTestApp().messages.empty());
  EXPECT_EQ(TheTestApp().messages.back(), W("Please connect the internet call first!"));
  EXPECT_EQ(PageIndex(), 5);
  // Device information: its window, no page shown.
  bool deviceInfo = false;
  WhenModal<CDeviceInfoDlg>([&](CDeviceInfoDlg* d) {
    deviceInfo = true;
    PressOk(d);
  });
  ClickTab(CTabDialog::kBtnDeviceInfo);
  EXPECT_TRUE(deviceInfo);
  EXPECT_EQ(PageIndex(), 5);

  // Locked: the messages tab asks for the password; Cancel keeps the page.
  g_bAppLocked = true;
  // Dialogs read the settings file again when they open: the password is saved.
  platform::CopyToBuffer(Internet_szCurrentPwd, std::size(Internet_szCurrentPwd), u"1234");
  ASSERT_EQ(SaveSettingsWithPassword(), 0);
  bool noticeShown = false;
  WhenModal<CPasswordDlg>([&](CPasswordDlg* d) {
    noticeShown = d->FindWindow(CPasswordDlg::kNotice)->IsShown();
    PressCancel(d);
  });
  ClickTab(CTabDialog::kBtnSms);
  EXPECT_TRUE(noticeShown);
  EXPECT_EQ(PageIndex(), 5);
  EXPECT_TRUE(g_bAppLocked);
  // A wrong password (414, the prompt stays), then the right one.
  TheTestApp().messages.clear();
  WhenModal<CPasswordDlg>([&](CPasswordDlg* d) {
    Type(d, CPasswordDlg::kEdit, "9999");
    PressOk(d);
    EXPECT_TRUE(d->IsModal());
    Type(d, CPasswordDlg::kEdit, "1234");
    PressOk(d);
    if (d->IsModal()) {
      ADD_FAILURE() << "the right password was refused";
      PressCancel(d);
    }
  });
  ClickTab(CTabDialog::kBtnSms);
  ASSERT_EQ(TheTestApp().messages.size(), 1u);
  EXPECT_EQ(TheTestApp().messages[0], LangString(414));
  EXPECT_EQ(PageIndex(), 4);
  EXPECT_EQ(tabs->Caption(), LangString(15432));
  EXPECT_FALSE(g_bAppLocked);

  // Not activated: messages, phonebook and connection refused, calls work.
  dlg->Status().m_nHMIN = 2;
  for (int id : {CTabDialog::kBtnSms, CTabDialog::kBtnPhonebook, CTabDialog::kBtnConnect}) {
    ClickTab(CTabDialog::kBtnOptions);
    ClickTab(id);
    EXPECT_EQ(PageIndex(), 6) << id;
  }
  ClickTab(CTabDialog::kBtnCall);
  EXPECT_EQ(PageIndex(), 3);
  // Invalid: the call button is refused as well.
  dlg->Status().m_nHMIN = 1;
  ClickTab(CTabDialog::kBtnOptions);
  ClickTab(CTabDialog::kBtnCall);
  EXPECT_EQ(PageIndex(), 6);
  // The menu's command 32778 (button 1087) does nothing; 32781 is the phonebook tab.
  dlg->Status().m_nHMIN = 0;
  EXPECT_EQ(tabs->OnCommand(32778, nullptr), 0);
  EXPECT_EQ(tabs->OnCommand(32781, nullptr), 1);
  PumpUntil([&] { return !tabs->Sliding(); });
  EXPECT_EQ(PageIndex(), 5);
}

TEST_F(MainWindowGui, WithoutCallsAndHelpThoseTabsAreMissing) {
  Main_nCall = 0;
  Main_nHelp = 0;
  ASSERT_EQ(SaveSettings(), 0);
  Open();
  EXPECT_FALSE(tabs->Button(CTabDialog::kBtnCall)->IsShown());
  EXPECT_EQ(dlg->m_pCallPage, nullptr);
  EXPECT_EQ(dlg->m_pHelpPage, nullptr);
  EXPECT_EQ(tabs->PageCount(), 6);  // three connection pages, messages, phonebook, options
  ClickTab(CTabDialog::kBtnHelp);   // a button without a page
  EXPECT_EQ(PageIndex(), 0);
  ClickTab(CTabDialog::kBtnOptions);
  EXPECT_EQ(PageIndex(), 5);
  // The handset indicator changes nothing without call features.
  sim.Inject("HANDSET_NOTIFY: 1");
  sim.Inject("+RSSI: 5");
  ASSERT_TRUE(PumpUntil([&] { return dlg->StatusLabel(1131)->BitmapId() == 234u; }));
  EXPECT_EQ(dlg->StatusLabel(1137)->BitmapId(), 0u);
}

TEST_F(MainWindowGui, HelpButtonRaisesTheHelpWindowOrSaysTheFileIsMissing) {
  Open();
  // A help file that is not there: message 154, no page change.
  platform::CopyToBuffer(Main_szHelpFile, std::size(Main_szHelpFile), u"help\\missing.html");
  TheTestApp().messages.clear();
  ClickTab(CTabDialog::kBtnHelp);
  ASSERT_EQ(TheTestApp().messages.size(), 1u);
  EXPECT_EQ(TheTestApp().messages[0], LangString(154));
  EXPECT_EQ(PageIndex(), 0);
  EXPECT_EQ(tabs->Caption(), LangString(153));
  // A help window of another program, found by its title.
  if (std::system("which xmessage >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmessage is missing";
  const std::string title = platform::WideToUtf8(AppTitle() + u" Help");
  pid_t pid = -1;
  const char* argv[] = {"timeout", "60", "xmessage", "-title", title.c_str(), "help", nullptr};
  ASSERT_EQ(posix_spawnp(&pid, "timeout", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  ASSERT_TRUE(PumpUntil([&] { return platform::FindWindowTitled(title) != 0; }));
  TheTestApp().messages.clear();
  ClickTab(CTabDialog::kBtnHelp);
  EXPECT_TRUE(TheTestApp().messages.empty());
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

TEST_F(MainWindowGui, HotKeyPressedWithXdotool) {
  if (std::system("which xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  Open();
  // Another window test on this display may hold the grab for a moment.
  ASSERT_TRUE(PumpUntil([&] {
    if (!dlg->HotKey().Registered()) dlg->RegisterHotKey();
    return dlg->HotKey().Registered();
  }));
  // The key opens the hot-key window; while it is open the key is off, and
  // Cancel turns it on again.
  bool offWhileOpen = false;
  WhenModal<CHotKeyDlg>([&](CHotKeyDlg* d) {
    offWhileOpen = !dlg->HotKey().Registered();
    PressCancel(d);
  });
  ASSERT_EQ(std::system("timeout 10 xdotool key ctrl+alt+shift+s"), 0);
  EXPECT_TRUE(PumpUntil([&] { return dlg->HotKeyPresses() == 1; }));
  EXPECT_TRUE(offWhileOpen);
  EXPECT_TRUE(dlg->HotKey().Registered());
  // Esc is Cancel too; then OK leaves the key off.
  for (int press = 2; press <= 3; ++press) {
    WhenModal<CHotKeyDlg>([&, press](CHotKeyDlg* d) {
      if (press == 3) {
        PressOk(d);
        return;
      }
      wxKeyEvent esc(wxEVT_CHAR_HOOK);
      esc.m_keyCode = WXK_ESCAPE;
      d->GetEventHandler()->ProcessEvent(esc);
    });
    ASSERT_EQ(std::system("timeout 10 xdotool key ctrl+alt+shift+s"), 0);
    EXPECT_TRUE(PumpUntil([&] { return dlg->HotKeyPresses() == press; }));
  }
  EXPECT_FALSE(dlg->HotKey().Registered());
}

TEST_F(MainWindowGui, ProgressWindowRunsUntilTheWindowClosesIt) {
  Open();
  EXPECT_FALSE(dlg->Logic().CloseProgress());  // none open
  g_strProgressText = LangString(426);
  int upper = 0;
  bool closed = false;
  WhenModal<CProgressDlg>([&](CProgressDlg* d) {
    upper = d->GetUpper();
    EXPECT_EQ(dlg->ProgressDialog(), d);
    closed = dlg->Logic().CloseProgress();
  });
  dlg->RunProgressDialog(0, 5);  // either argument 0: range 10, step 1
  EXPECT_EQ(upper, 10);
  EXPECT_TRUE(closed);
  EXPECT_EQ(dlg->ProgressDialog(), nullptr);
}

TEST_F(MainWindowGui, TrayIconInASystemTray) {
  if (std::system("which trayer >/dev/null 2>&1") != 0) GTEST_SKIP() << "trayer is missing";
  // A tray in the top-left corner, as wide as its icons.
  pid_t tray = -1;
  const char* argv[] = {"timeout", "120",  "trayer",    "--expand", "false", "--edge", "top",
                        "--align", "left", "--widthtype", "request", nullptr};
  ASSERT_EQ(posix_spawnp(&tray, "timeout", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Open();
  EXPECT_TRUE(PumpUntil([&] { return dlg->Tray()->IsIconInstalled(); }));
  // The menu: "Hide" while the window shows.
  std::unique_ptr<wxMenu> menu(dlg->Tray()->CreatePopupMenu());
  ASSERT_NE(menu->FindItem(CTrayIcon::kMenuShowHide), nullptr);
  EXPECT_TRUE(menu->GetLabelText(CTrayIcon::kMenuShowHide).StartsWith("Hide"));
  // Its show/hide command hides the window; the menu then says "Show".
  wxCommandEvent hide(wxEVT_MENU, CTrayIcon::kMenuShowHide);
  dlg->Tray()->ProcessEvent(hide);
  EXPECT_FALSE(dlg->IsShown());
  EXPECT_EQ(dlg->FrameState(), 2);
  std::unique_ptr<wxMenu> menu2(dlg->Tray()->CreatePopupMenu());
  EXPECT_TRUE(menu2->GetLabelText(CTrayIcon::kMenuShowHide).StartsWith("Show"));
  // A double click on the icon shows it again in the full frame state. (The
  // icon's double click is delivered as its event: a pointer click on the
  // shared test display would move the focus under other window tests.)
  wxTaskBarIconEvent dbl(wxEVT_TASKBAR_LEFT_DCLICK, dlg->Tray());
  dlg->Tray()->ProcessEvent(dbl);
  EXPECT_TRUE(dlg->IsShown());
  EXPECT_EQ(dlg->FrameState(), 1);
  ::kill(tray, SIGTERM);
  ::waitpid(tray, nullptr, 0);
}

TEST_F(MainWindowGui, SuspendAndResumeThroughLogind) {
  testsupport::StandInLogind logind;
  if (!logind.Start()) GTEST_SKIP() << "dbus-daemon is not available";
  setenv("DBUS_SYSTEM_BUS_ADDRESS", logind.Address().c_str(), 1);
  Setup_nAllowSleep = 1;
  ASSERT_EQ(SaveSettings(), 0);
  Open();
  unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  ASSERT_TRUE(PumpUntil([&] { return dlg->SleepWatch().HoldsInhibitor(); }));
  logind.PrepareForSleep(true);
  EXPECT_TRUE(PumpUntil([&] { return port->IsOpen() == 0; }));
  EXPECT_TRUE(logind.WaitInhibitorReleased());
  sim.ClearCommands();
  logind.PrepareForSleep(false);
  EXPECT_TRUE(PumpUntil([&] { return port->IsOpen() != 0; }, 30000));
  EXPECT_TRUE(PumpUntil([&] {
    auto c = sim.Commands();
    return std::find(c.begin(), c.end(), "AT+CVMI?") != c.end();
  }, 30000));
  EXPECT_EQ(sim.Commands().front(), "ATE0");
  EXPECT_EQ(dlg->Logic().Pin().m_nPinState.load(), CMainWindowLogic::kPinReady);
  EXPECT_TRUE(logind.InhibitorHeld());
}

TEST_F(MainWindowGui, PasswordDialogs) {
  // No password: only an empty entry opens the prompt.
  Internet_szCurrentPwd[0] = 0;
  ASSERT_EQ(SaveSettings(), 0);
  WhenModal<CPasswordDlg>([&](CPasswordDlg* d) {
    Type(d, CPasswordDlg::kEdit, "12345");
    auto* edit = dynamic_cast<wxTextCtrl*>(d->FindWindow(CPasswordDlg::kEdit));
    EXPECT_EQ(edit->GetValue(), "1234");  // a fifth character cannot be typed
    PressOk(d);
    EXPECT_TRUE(d->IsModal());
    Type(d, CPasswordDlg::kEdit, "");
    PressOk(d);
  });
  {
    CPasswordDlg prompt(nullptr);
    EXPECT_EQ(prompt.DoModal(), 1);
  }
  ASSERT_EQ(TheTestApp().messages.size(), 1u);
  EXPECT_EQ(TheTestApp().messages[0], LangString(414));

  // Change: a confirmation that differs stores nothing (415).
  TheTestApp().messages.clear();
  WhenModal<CChangePasswordDlg>([&](CChangePasswordDlg* d) {
    Type(d, CChangePasswordDlg::kOld, "");
    Type(d, CChangePasswordDlg::kNew, "4321");
    Type(d, CChangePasswordDlg::kConfirm, "4322");
    PressOk(d);
    PressCancel(d);
  });
  {
    CChangePasswordDlg change(nullptr);
    EXPECT_EQ(change.DoModal(), 2);
  }
  ASSERT_EQ(TheTestApp().messages.size(), 1u);
  EXPECT_EQ(TheTestApp().messages[0], LangString(415));
  EXPECT_EQ(Internet_szCurrentPwd[0], 0);
  LoadSettings();  // nor in the file
  EXPECT_EQ(Internet_szCurrentPwd[0], 0);

  // Then the new password is stored in its hashed form.
  TheTestApp().messages.clear();
  WhenModal<CChangePasswordDlg>([&](CChangePasswordDlg* d) {
    Type(d, CChangePasswordDlg::kNew, "4321");
    Type(d, CChangePasswordDlg::kConfirm, "4321");
    PressOk(d);
  });
  {
    CChangePasswordDlg change(nullptr);
    EXPECT_EQ(change.DoModal(), 1);
  }
  LoadSettings();  // stored in the file, hashed
  const platform::WString stored = platform::FromBuffer(Internet_szCurrentPwd, std::size(Internet_szCurrentPwd));
  EXPECT_NE(stored, W("4321"));
  EXPECT_TRUE(CheckPassword(u"4321", stored));
  // The old password must now be given: a wrong one is refused (414).
  WhenModal<CChangePasswordDlg>([&](CChangePasswordDlg* d) {
    Type(d, CChangePasswordDlg::kOld, "1111");
    Type(d, CChangePasswordDlg::kNew, "");
    Type(d, CChangePasswordDlg::kConfirm, "");
    PressOk(d);
    PressCancel(d);
  });
  {
    CChangePasswordDlg change(nullptr);
    EXPECT_EQ(change.DoModal(), 2);
  }
  EXPECT_EQ(TheTestApp().messages.back(), LangString(414));
  EXPECT_TRUE(CheckPassword(u"4321", platform::FromBuffer(Internet_szCurrentPwd, std::size(Internet_szCurrentPwd))));
  Internet_szCurrentPwd[0] = 0;
}

}  // namespace
