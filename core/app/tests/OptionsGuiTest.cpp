// The options page under Xvfb against the simulated modem, driven as a
// person would: the command buttons by provisioning state, the PIN
// commands on the simulated card, the reset answered No and Yes, the
// general option dialog (a bad stored value, the autostart entries, an
// autostart folder that cannot be written), the information windows, and
// the upgrade road against nginx.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "calls/PinStatus.h"
#include "calls/windows/PinDlgs.h"
#include "connection/ConnProfile.h"
#include "connection/windows/ProfileDlg.h"
#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/TestApp.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "core/mainwindow/OptionsCommands.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/mainwindow/DeviceQueries.h"
#include "core/mainwindow/MainWindowLogic.h"
#include "core/windows/AboutDlg.h"
#include "core/windows/DiagnosticsDlg.h"
#include "core/windows/GeneralOptionPage.h"
#include "core/windows/OptionsDlg.h"
#include "core/windows/PageSteps.h"
#include "core/windows/PasswordDlg.h"
#include "platform/registry/AutostartEntry.h"
#include "platform/win32/Clock.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "messages/ModemSmsLists.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/PhonebookSim.h"
#include "ui/LinkStatic.h"
#include "ui/SkinDraw.h"

namespace fs = std::filesystem;
using platform::W;

namespace {


// Narrows the shared helper to a 15000 ms default and returns whether the condition came true in
// time. With a condition that is always false it becomes a plain pause that still handles events,
// as in the 20 ms call in TearDown.
bool PumpUntil(const std::function<bool()>& done, int ms = 15000) { return dashgui::PumpUntil(done, ms); }

using dashgui::Press;
using dashgui::WhenModal;

// Enters the text one character at a time at the insertion point, so the control gets one
// insertion per character, as from a keyboard. Each char becomes a wxString of its own, so the
// text has to be ASCII. A missing field ends only this helper; the caller runs on.
void Type(wxWindow* dialog, int id, const char* text) {
  auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
  ASSERT_NE(edit, nullptr);
  edit->Clear();
  for (const char* c = text; *c; ++c) edit->WriteText(wxString(*c));
}

// SetValue sends no checkbox event, so the dialog learns of the change only when it reads the box
// itself, for example when OK is pressed.
void SetCheck(wxWindow* dialog, int id, bool on) {
  auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(id));
  ASSERT_NE(box, nullptr) << id;
  box->SetValue(on);
}

// An id with no check box behind it gives false, the same as a cleared box.
bool IsChecked(wxWindow* dialog, int id) {
  auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(id));
  return box && box->GetValue();
}

// Binary mode keeps the bytes as they are, which the report tests need for their UTF-16 text. A
// file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The password prompt answered with `password`.
void AnswerPassword(const char* password) {
  // Call this before the press that opens the prompt: the press does not return while the modal
  // window is up, so the answer has to be waiting already. Button 1 confirms here and button 2
  // declines in the tests below. The lambda keeps only the pointer, so pass a string literal.
  WhenModal<CPasswordDlg>([password](CPasswordDlg* d) {
    Type(d, CPasswordDlg::kEdit, password);
    Press(d, 1);
  });
}

// Puts the options page into a bare frame with a real port and dispatcher talking to the simulated
// modem, all inside a temporary program folder. The page reaches the rest of the program only
// through the Host callbacks, which read or count in the fixture's own members, so a test steers
// the page by assigning to them. SetUp builds from the modem up to the page and TearDown takes it
// down from the page to the modem.
class OptionsGui : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("options-gui");
    ASSERT_NO_FATAL_FAILURE(dashgui::UseProgramFolder(root));
    // The setting holds the scrambled form, while the prompt is answered with the plain text. It
    // is saved to the file at once, so that a later reload of the settings brings the same
    // password back.
    platform::CopyToBuffer(Internet_szCurrentPwd, std::size(Internet_szCurrentPwd),
                           W(ScramblePassword("1234")));
    ASSERT_EQ(SaveSettings(), 0);
    g_bAppLocked = false;
    // The clock goes in before the port and the threads start, so that their waits are measured on
    // it. At twenty times the normal speed a 30 s timeout passes in about 1.5 s.
    platform::SetClock(&fast);
    ASSERT_TRUE(sim.Start());
    port = std::make_unique<CModemPort>();
    ASSERT_TRUE(port->Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true));
    // The events exist before the threads start and are closed only after StopThreads in TearDown.
    // The go event is set once both the parser and the port's reader have reported ready.
    CreateAtDispatchEvents();
    g_AtDispatcher.StartThreads(port.get(), &incomingCall);
    ASSERT_TRUE(PumpUntil([&] { return g_AtDispatcher.ParseThreadReady() && port->ReaderReady(); }));
    g_AtDispatcher.GoEvent()->Set();
    pin = std::make_unique<CPinStatus>(port.get(), g_AtDispatcher);

    frame = new wxFrame(nullptr, wxID_ANY, "options", wxDefaultPosition, wxSize(840, 360));
    COptionsDlg::Host host;
    // The callbacks capture the fixture and read the atomics on every call, so a test changes the
    // provisioning or call state without building the page again.
    host.provisioningState = [this] { return hmin.load(); };
    host.pin = pin.get();
    host.port = port.get();
    host.dispatcher = &g_AtDispatcher;
    host.inCall = [this] { return inCall.load(); };
    host.removeDialProfiles = [this] { ++profilesRemoved; };
    host.selectCallPage = [this] { ++callPageSelected; };
    // The frame is the page's parent and deletes it with itself, so nothing here deletes the page,
    // and the pointer must not be used once the frame has gone.
    page = new COptionsDlg(frame, std::move(host));
    ASSERT_TRUE(page->CreateFromTemplate());
    frame->Show();
  }
  void TearDown() override {
    // Destroy on a frame only schedules the deletion. The short pump lets it happen while the PIN
    // status, port and dispatcher, which the page holds by raw pointer, still exist. The frame is
    // null when a test has destroyed the window itself.
    if (frame) frame->Destroy();
    PumpUntil([] { return false; }, 20);
    // The PIN status was built on the raw port pointer, so it goes before the port does.
    pin.reset();
    g_AtDispatcher.StopThreads();
    if (port) port->Close();
    port.reset();
    CloseAtDispatchEvents();
    sim.Unplug();
    // The clock is a member of the fixture and dies with it, so the global pointer to it has to be
    // cleared first. The messages and the answer function live in the application object and would
    // otherwise carry over into the next test.
    platform::SetClock(nullptr);
    TheTestApp().messages.clear();
    TheTestApp().answer = nullptr;
    SetLanguagePack(nullptr);
    g_strAppDir.clear();
    // With an error code remove_all does not throw, so a leftover file cannot turn the cleanup
    // into a test failure.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  bool Enabled(int id) { return page->FindWindow(id) && page->FindWindow(id)->IsEnabled(); }
  std::vector<platform::WString>& Messages() { return TheTestApp().messages; }
  // The entries are looked for as desktop files inside the temporary folder, so the tests leave
  // the user's own autostart folder alone.
  fs::path Autostart(const std::string& name) { return root / "config/autostart" / (name + ".desktop"); }

  platform::ScaledClock fast{20};
  fs::path root;
  modemsim::AtModem sim;
  std::unique_ptr<CModemPort> port;
  // The dispatcher's threads hold this address, so it has to live until StopThreads has returned.
  std::atomic<int> incomingCall{0};
  std::unique_ptr<CPinStatus> pin;
  std::atomic<int> hmin{0};
  std::atomic<bool> inCall{false};
  int profilesRemoved = 0, callPageSelected = 0;
  wxFrame* frame = nullptr;
  COptionsDlg* page = nullptr;
};

TEST_F(OptionsGui, CommandButtonsFollowTheProvisioningState) {
  const int activate = COptionsDlg::kActivate;
  // The order matters, because an unknown state must keep what the one before it left. State 1
  // turns every button off and -1 keeps them off; 2 leaves only the activate button on and 7 keeps
  // that; 0 turns them all on.
  for (int state : {1, -1, 2, 7, 0}) {
    SCOPED_TRACE(state);
    std::map<int, bool> before;
    for (int id : options::kCommandButtons) before[id] = Enabled(id);
    hmin = state;
    page->UpdateCommandStates();
    for (int id : options::kCommandButtons) {
      const bool expected = state == 0 ? true : state == 1 ? false : state == 2 ? id == activate : before[id];
      EXPECT_EQ(Enabled(id), expected) << id;
    }
  }
  // The network mode button and the PIN buttons are not among them.
  hmin = 1;
  page->UpdateCommandStates();
  EXPECT_TRUE(Enabled(COptionsDlg::kNetMode));
  EXPECT_TRUE(Enabled(options::kPinLockOn));
}

TEST_F(OptionsGui, PinCommandsOnTheCard) {
  // The lock is off: turning it off again says so; turning it on opens the
  // PIN lock dialog in mode 0 (closed here).
  sim.Update([](modemsim::AtModemState& s) { s.simLock = 0; });
  Press(page, options::kPinLockOff);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], LangString(292));
  bool lockDialog = false;
  // The handler is registered before the press, and the flag proves that it ran. Without the flag
  // a dialog that never opened would go unnoticed.
  WhenModal<CPinLockDlg>([&](CPinLockDlg* d) {
    lockDialog = true;
    Press(d, 2);
  });
  Press(page, options::kPinLockOn);
  EXPECT_TRUE(lockDialog);
  // Still the one message from turning the lock off: turning it on went to the dialog without a
  // message of its own.
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Enabled(options::kPinLockOn));
  EXPECT_FALSE(Enabled(options::kPinUnblock));

  // The PIN tries used up: the card waits for its PUK; the unblock button
  // comes on with the page and leads to the unblock dialog, not to 287.
  sim.Update([](modemsim::AtModemState& s) {
    s.pin.state = modemsim::SimPin::kWaitPuk;
    s.pin.pinTries = 0;
    s.pin.pukTries = 8;
    s.simLock = 1;
  });
  // The update above changed only the simulated card. The program learns of it by asking the
  // modem, and the page then sets its button from the new PIN status, so both calls are needed in
  // this order.
  ASSERT_TRUE(pin->QueryPinState());
  page->UpdatePukButton();
  ASSERT_TRUE(Enabled(options::kPinUnblock));
  Messages().clear();
  Press(page, options::kPinChange);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], LangString(285));
  // Unblocked with the card's PUK and a new PIN: the unblock button goes.
  // Its first field is labelled for the PUK.
  platform::WString firstLabel;
  WhenModal<CPinChangeDlg>([&](CPinChangeDlg* d) {
    firstLabel = platform::Utf8ToWide(d->FindWindow(CPinChangeDlg::kOldLabel)->GetLabel().utf8_string());
    Type(d, CPinChangeDlg::kOld, "12345678");
    Type(d, CPinChangeDlg::kNew, "4321");
    Type(d, CPinChangeDlg::kConfirm, "4321");
    // This dialog is confirmed with button 3, unlike the dialogs confirmed with button 1 elsewhere
    // in these tests; 2 closes it unchanged.
    Press(d, 3);
  });
  Press(page, options::kPinUnblock);
  EXPECT_EQ(firstLabel, LangString(CPinChangeDlg::kStrPuk));
  // Both ends are checked: what the program believes about the card, and what the card itself now
  // holds.
  EXPECT_EQ(pin->m_nPinState.load(), CPinStatus::kReady);
  EXPECT_EQ(sim.State().pin.state, modemsim::SimPin::kReady);
  EXPECT_FALSE(Enabled(options::kPinUnblock));
  // Changing the PIN labels the same field for the old PIN (closed here).
  WhenModal<CPinChangeDlg>([&](CPinChangeDlg* d) {
    firstLabel = platform::Utf8ToWide(d->FindWindow(CPinChangeDlg::kOldLabel)->GetLabel().utf8_string());
    Press(d, 2);
  });
  Press(page, options::kPinChange);
  EXPECT_EQ(firstLabel, LangString(CPinChangeDlg::kStrOldPin));

  // No PUK tries left: 287, and the PIN buttons stay off.
  sim.Update([](modemsim::AtModemState& s) {
    s.pin.state = modemsim::SimPin::kWaitPuk;
    s.pin.pukTries = 0;
  });
  ASSERT_TRUE(pin->QueryPinState());
  page->UpdatePukButton();
  Messages().clear();
  Press(page, options::kPinUnblock);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], LangString(287));
  // The loop covers the lock and change buttons only. The unblock button has to stay usable, since
  // pressing it is what brought up message 287.
  for (int id : {options::kPinLockOn, options::kPinLockOff, options::kPinChange}) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(OptionsGui, ResetAnsweredNoChangesNothing) {
  // The whole file is compared byte for byte, so any rewritten value would show, not just the ones
  // a reset is known to touch.
  const std::string before = ReadAll(SettingsFilePath());
  TheTestApp().answer = [](long) { return wxNO; };
  Press(page, COptionsDlg::kReset);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], u"Are you sure to reset all settings to default?");
  EXPECT_EQ(ReadAll(SettingsFilePath()), before);
  EXPECT_EQ(profilesRemoved, 0);
}

TEST_F(OptionsGui, ResetAnsweredYesWritesTheDefaults) {
  // Each value is set away from its default, so that the reset is visible: 1 becomes 2, 1 becomes
  // 0, 0 becomes 1, and the emergency list is replaced. The autostart entry is written for the
  // same reason.
  Messages_nPreStor = 1;
  Setup_nModemLock = 1;
  Setup_nAllowSleep = 0;
  platform::CopyToBuffer(Call_szEmergencyNumbers, std::size(Call_szEmergencyNumbers), u"911");
  ASSERT_EQ(SaveSettings(), 0);
  ASSERT_EQ(platform::AutostartEntry("Plugwatch").Write("/opt/p/Plugwatch"), 0);
  ASSERT_TRUE(fs::exists(Autostart("Plugwatch")));
  // The installation's own default password (the program's folder has no
  // installation file: the default installation's).
  TheTestApp().answer = [](long style) { return (style & wxYES_NO) ? wxYES : wxOK; };
  // The answer function gives yes only to a box that has yes and no buttons, so the question is
  // accepted and the closing notice gets OK. The password prompt is a dialog of its own and is
  // answered here.
  AnswerPassword("1234");
  Press(page, COptionsDlg::kReset);
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1], u"All settings have been reset to default!");
  EXPECT_FALSE(fs::exists(Autostart("Plugwatch")));
  EXPECT_EQ(profilesRemoved, 1);
  EXPECT_EQ(sim.State().voicePrivacy, 0);
  // One copy is taken, so that the begin and end iterators below belong to the same vector.
  const auto commands = sim.Commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), "AT$HVPRIV=0"), commands.end());
  // What the file holds now.
  LoadSettings();
  EXPECT_EQ(Messages_nPreStor, 2);
  EXPECT_EQ(Setup_nModemLock, 0);
  EXPECT_EQ(Setup_nAllowSleep, 1);
  EXPECT_EQ(platform::FromBuffer(Call_szEmergencyNumbers, std::size(Call_szEmergencyNumbers)), u"100,101,102");
  // The stored form is scrambled, so it is tested with CheckPassword and not by comparing text.
  // Checking that the old password fails shows that it was replaced.
  const platform::WString stored = platform::FromBuffer(Internet_szCurrentPwd, std::size(Internet_szCurrentPwd));
  EXPECT_TRUE(CheckPassword(u"7403", stored));
  EXPECT_FALSE(CheckPassword(u"1234", stored));
}

TEST_F(OptionsGui, GeneralDialogRepairsABadValueAndWritesTheAutostartEntries) {
  // Only the 5 is out of range for an on/off setting. The other two are valid but chosen by the
  // test, so a repair that reset everything would be caught.
  Setup_nStartMini = 5;
  Setup_nAutoConnect = 1;
  Setup_nAllowSleep = 0;
  ASSERT_EQ(SaveSettings(), 0);
  // One press opens two windows, the prompt and then the option dialog, so both handlers have to
  // be registered before it.
  AnswerPassword("1234");
  bool checked = false;
  WhenModal<CGeneralOptionPage>([&](CGeneralOptionPage* d) {
    // Only the bad value went back to its default, in the file too.
    EXPECT_FALSE(IsChecked(d, CGeneralOptionPage::kStartMini));
    EXPECT_TRUE(IsChecked(d, CGeneralOptionPage::kAutoConnect));
    // The file is read while the dialog is still open, which shows that the repair is written on
    // opening and does not wait for OK.
    EXPECT_NE(ReadAll(SettingsFilePath()).find("Setup_nStartMini=0"), std::string::npos);
    EXPECT_NE(ReadAll(SettingsFilePath()).find("Setup_nAutoConnect=1"), std::string::npos);
    SetCheck(d, CGeneralOptionPage::kAutoLaunch, true);
    checked = true;
    Press(d, 1);
  });
  Press(page, COptionsDlg::kGeneral);
  ASSERT_TRUE(checked);
  EXPECT_EQ(Setup_nAutoLaunchApp, 1);
  EXPECT_EQ(Setup_nStartMini, 0);
  EXPECT_TRUE(fs::exists(Autostart("Plugwatch")));
  // There are two entries: a fixed one, and the program's own, named by language string 327. The
  // command in the latter must be the quoted path of the running executable, which here is the
  // test program.
  const std::string own = ReadAll(Autostart(platform::WideToUtf8(LangString(327))));
  EXPECT_NE(own.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\""), std::string::npos);
  ASSERT_EQ(Messages().size(), 2u);
  // The first message comes from the repaired value and the second from saving. The next test has
  // no bad value and ends with 396 alone after its two errors.
  EXPECT_EQ(Messages()[0], LangString(25439));
  EXPECT_EQ(Messages()[1], LangString(396));
  EXPECT_EQ(callPageSelected, 0);
}

TEST_F(OptionsGui, GeneralDialogWithAnUnwritableAutostartFolder) {
  fs::create_directories(root / "config");
  // A plain file where the folder should be makes both entries fail with code 20, which is ENOTDIR
  // on Linux. Unlike removed write permission, this also works when the tests run as root.
  std::ofstream(root / "config/autostart") << "not a folder";
  const std::string before = ReadAll(root / "config/autostart");
  AnswerPassword("1234");
  WhenModal<CGeneralOptionPage>([&](CGeneralOptionPage* d) {
    SetCheck(d, CGeneralOptionPage::kAutoLaunch, true);
    SetCheck(d, CGeneralOptionPage::kLock, true);
    Press(d, 1);
  });
  Press(page, COptionsDlg::kGeneral);
  // Both entries failed with the folder's error; the settings were saved.
  ASSERT_EQ(Messages().size(), 3u);
  EXPECT_EQ(Messages()[0], W("\nError! code=20"));
  EXPECT_EQ(Messages()[1], W("\nError! code=20"));
  EXPECT_EQ(Messages()[2], LangString(396));
  EXPECT_EQ(ReadAll(root / "config/autostart"), before);
  EXPECT_TRUE(g_bAppLocked);
  // The wait keeps handling events, so the switch to the call page may also arrive after the press
  // has returned.
  EXPECT_TRUE(PumpUntil([&] { return callPageSelected == 1; }, 2000));
  g_bAppLocked = false;
}

TEST_F(OptionsGui, LockedCommandsAskForThePassword) {
  g_bAppLocked = true;
  // Button 2 declines the prompt. The command is then dropped and the lock stays, while the right
  // password further down both clears the lock and lets the same command go on.
  WhenModal<CPasswordDlg>([](CPasswordDlg* d) {
    EXPECT_TRUE(d->FindWindow(CPasswordDlg::kNotice)->IsShown());
    Press(d, 2);
  });
  Press(page, COptionsDlg::kCallSettings);
  EXPECT_TRUE(Messages().empty());  // dropped
  EXPECT_TRUE(g_bAppLocked);
  AnswerPassword("1234");
  Press(page, COptionsDlg::kCallSettings);
  EXPECT_FALSE(g_bAppLocked);
  ASSERT_EQ(Messages().size(), 1u);  // the call settings dialog's stand-in
}

TEST_F(OptionsGui, LockedProfileCommandOpensTheEditorOnlyAfterThePassword) {
  // The profile editor works on stores owned by the application object, which this fixture does
  // not create, so the test supplies both kinds and opens them in the temporary folder.
  TheTestApp().m_pConnProfiles = std::make_unique<CConnProfile>(root.string(), ProfileStoreKind::DialUp);
  TheTestApp().m_pNdisProfiles = std::make_unique<CConnProfile>(root.string(), ProfileStoreKind::Ndis);
  TheTestApp().m_pConnProfiles->Open();
  TheTestApp().m_pNdisProfiles->Open();
  g_bAppLocked = true;
  int editors = 0;
  WhenModal<CPasswordDlg>([](CPasswordDlg* d) { Press(d, 2); });
  Press(page, COptionsDlg::kProfiles);
  EXPECT_TRUE(g_bAppLocked);
  AnswerPassword("1234");
  WhenModal<CProfileDlg>([&](CProfileDlg* d) {
    ++editors;
    Press(d, 2);
  });
  Press(page, COptionsDlg::kProfiles);
  EXPECT_FALSE(g_bAppLocked);
  // The button was pressed twice but only one editor opened, so the declined prompt really stopped
  // the first command.
  EXPECT_EQ(editors, 1);
  // The application object outlives the test, so the stores are released before TearDown removes
  // the folder they were opened in.
  TheTestApp().m_pConnProfiles.reset();
  TheTestApp().m_pNdisProfiles.reset();
}

}  // namespace

namespace {

// A missing control gives "?" and not an empty text, so the checks for an empty label cannot pass
// on a control that is not there.
wxString Label(wxWindow* d, int id) { return d->FindWindow(id) ? d->FindWindow(id)->GetLabel() : wxString("?"); }

TEST_F(OptionsGui, DiagnosticsWritesTheReportAndShowsEachCheck) {
  const fs::path devices = root / "sim-devices";
  fs::create_directories(devices);
  // The variable belongs to the whole process, so it is removed again at the end of the test. The
  // folder is empty for the first run, which is why no modem is found.
  setenv("DASHBOARD_SIM_DEVICES", devices.c_str(), 1);
  bool ran = false;
  WhenModal<CDiagnosticsDlg>([&](CDiagnosticsDlg* d) {
    EXPECT_TRUE(Label(d, CDiagnosticsDlg::kModem).empty());
    Press(d, CDiagnosticsDlg::kRun);
    EXPECT_EQ(Label(d, CDiagnosticsDlg::kRegistry), "..................OK");
    // No modem of the searched ids here, and no dial-up profile.
    EXPECT_EQ(Label(d, CDiagnosticsDlg::kModem), "..................Fail");
    EXPECT_EQ(Label(d, CDiagnosticsDlg::kProfiles), "..................Fail");
    ran = true;
    Press(d, 1);
  });
  Press(page, COptionsDlg::kDiagnostics);
  ASSERT_TRUE(ran);
  const std::string report = ReadAll(root / "DeviceTest.txt");
  ASSERT_GE(report.size(), 4u);
  // The report starts with the UTF-16 little-endian byte order mark and then a "C" in two bytes.
  // The literal is split because "\xFE" followed by C would be read as one longer hex escape, and
  // the length 4 is given because the text ends in a zero byte.
  EXPECT_EQ(report.substr(0, 4), std::string("\xFF\xFE" "C\0", 4));
  EXPECT_TRUE(Messages().empty());

  // The simulated modem under the searched ids: found, with its
  // diagnostics interface.
  ASSERT_TRUE(sim.RegisterDiagnosticsIds(devices.string(), "sim"));
  WhenModal<CDiagnosticsDlg>([&](CDiagnosticsDlg* d) {
    Press(d, CDiagnosticsDlg::kRun);
    EXPECT_EQ(Label(d, CDiagnosticsDlg::kModem), "..................OK");
    EXPECT_EQ(Label(d, CDiagnosticsDlg::kPort), "..................OK");
    Press(d, 1);
  });
  Press(page, COptionsDlg::kDiagnostics);
  const std::string again = ReadAll(root / "DeviceTest.txt");
  // Turns ASCII into UTF-16 little-endian by adding a zero byte after each character, so "US"
  // becomes 55 00 53 00 and can be searched for in the raw report.
  auto wide = [](const std::string& s) {
    std::string out;
    for (char c : s) out += std::string{c, '\0'};
    return out;
  };
  EXPECT_NE(again.find(wide("USB Wireless Modem:True")), std::string::npos);
  EXPECT_NE(again.find(wide("USB Wireless Application:True")), std::string::npos);
  EXPECT_NE(again.find(wide("USB Wireless Diagnostics:True")), std::string::npos);
  sim.Unregister();
  unsetenv("DASHBOARD_SIM_DEVICES");
}

TEST_F(OptionsGui, DiagnosticsReportThatCannotBeWritten) {
  fs::create_directories(root / "DeviceTest.txt");  // a folder in its place
  WhenModal<CDiagnosticsDlg>([&](CDiagnosticsDlg* d) {
    Press(d, CDiagnosticsDlg::kRun);
    EXPECT_TRUE(Label(d, CDiagnosticsDlg::kModem).empty());  // nothing shown as checked
    Press(d, 1);
  });
  Press(page, COptionsDlg::kDiagnostics);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find(u"could not be written"), platform::WString::npos);
  EXPECT_TRUE(fs::is_directory(root / "DeviceTest.txt"));
}

}  // namespace

namespace {

TEST_F(OptionsGui, AboutShowsThePrlAndTheTexts) {
  CDeviceQueries queries(port.get(), g_AtDispatcher);
  DeviceTexts texts;
  texts.deviceId = u"A1000009ABCDEF";
  texts.firmware = u"V1.0.2";
  texts.version = u"KRTX404QZ03";
  bool shown = false;
  WhenModal<CAboutDlg>([&](CAboutDlg* d) {
    // The texts handed to the window hold no PRL, so this value can only have come through the
    // queries to the modem.
    EXPECT_EQ(Label(d, CAboutDlg::kPrl), " 10021");
    EXPECT_EQ(Label(d, CAboutDlg::kIdentity), "A1000009ABCDEF");
    EXPECT_EQ(Label(d, CAboutDlg::kVersion), "KRTX404QZ03");
    EXPECT_TRUE(Label(d, CAboutDlg::kProduct).EndsWith(ToWx(LangString(272))));
    EXPECT_NE(Label(d, CAboutDlg::kOs).Find("OS Version:"), wxNOT_FOUND);
    EXPECT_FALSE(d->FindWindow(1086)->IsShown());
    EXPECT_NE(dynamic_cast<CLinkStatic*>(d->FindWindow(CAboutDlg::kWebLink)), nullptr);
    shown = true;
    Press(d, 1);
  });
  CAboutDlg dlg(nullptr, texts, &queries);
  dlg.DoModal();
  EXPECT_TRUE(shown);
}

// Adds a phonebook and the message lists to the fixture, so that the device window has counts to
// show. The base fixture is set up first, because the phonebook attaches to its modem, and torn
// down last.
class DeviceInfoGui : public OptionsGui {
 protected:
  void SetUp() override {
    OptionsGui::SetUp();
    phonebook.Attach(sim);
    phonebook.SetCapacity("ME", 500);
    // Twelve entries in slots 1 to 12 of a phonebook of 500 give the "12 / 500" expected below.
    for (int i = 1; i <= 12; ++i) phonebook.Load("ME", i, {"555010" + std::to_string(i), 129, u"N"});
    CreateModemSmsLists();
    SetModemSmsCapacity(kModemListMe, 40);
  }
  void TearDown() override {
    FreeModemSmsLists();
    OptionsGui::TearDown();
  }
  modemsim::PhonebookSim phonebook;
};

TEST_F(DeviceInfoGui, CountsAndThePrlAgainEveryTwoSeconds) {
  CDeviceQueries queries(port.get(), g_AtDispatcher);
  DeviceTexts texts;
  texts.voiceMailCount = "0";
  bool shown = false;
  WhenModal<CDeviceInfoDlg>([&](CDeviceInfoDlg* d) {
    EXPECT_EQ(Label(d, CDeviceInfoDlg::kPhonebook), "12 / 500");
    // The capacity was set to 40 and the window shows 39: the total shown is one less than the
    // list's capacity.
    EXPECT_EQ(Label(d, CDeviceInfoDlg::kMessages), "0 / 39");
    EXPECT_EQ(Label(d, CDeviceInfoDlg::kPrl), " 10021");
    EXPECT_FALSE(d->FindWindow(CDeviceInfoDlg::kStorage)->IsShown());
    // The PRL query runs again while the window is open.
    const size_t before = sim.Commands().size();
    const auto plainPrl = [&] {
      const auto c = sim.Commands();
      return std::count(c.begin() + static_cast<long>(before), c.end(), "AT+PRL") >= 1;
    };
    EXPECT_TRUE(PumpUntil(plainPrl, 10000));
    shown = true;
    Press(d, 1);
  });
  CDeviceInfoDlg dlg(nullptr, texts, &queries);
  dlg.DoModal();
  EXPECT_TRUE(shown);
}

TEST_F(DeviceInfoGui, DroppedStorageAnswerEndsAfterThirtySeconds) {
  sim.SetFault("AT+CPBS?", modemsim::Fault::Drop);
  CDeviceQueries queries(port.get(), g_AtDispatcher);
  bool shown = false;
  WhenModal<CDeviceInfoDlg>([&](CDeviceInfoDlg* d) {
    // The window still opens after the lost answer, with zeros for the counts, and the port is
    // ready again, so the timeout has released it.
    EXPECT_EQ(Label(d, CDeviceInfoDlg::kPhonebook), "0 / 0");
    EXPECT_EQ(port->GetState(), CModemPort::kReady);
    shown = true;
    Press(d, 1);
  });
  const auto start = std::chrono::steady_clock::now();
  CDeviceInfoDlg dlg(nullptr, DeviceTexts{}, &queries);
  dlg.DoModal();
  EXPECT_TRUE(shown);
  // 30 s of the test clock, not of the wall.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

// The port's refusals, recorded.
struct RecordedRefusals : IPortNotices {
  std::atomic<int> shown{0};
  // Answering true lets the port go on to ShowPortMessage, where the refusal is counted. The other
  // notices do nothing.
  bool MayShowRefusal() override { return true; }
  void ShowPortMessage(int) override { ++shown; }
  bool IsStarting() override { return false; }
  void EndProcessNow() override {}
  void ShowRemovalNotice(int) override {}
  void HideRemovalNotice() override {}
  void QuitMainWindow() override {}
};

TEST_F(DeviceInfoGui, ClosedPortIsSaidOnceAWindow) {
  RecordedRefusals refusals;
  port->SetNotices(&refusals);
  port->Close();
  // The same query object serves both windows, so "once" has to be counted for each window and not
  // for the object's lifetime. Each window makes one opening query and three timer queries, yet
  // the running total is 1 after the first window and 2 after the second.
  CDeviceQueries queries(port.get(), g_AtDispatcher);
  for (int window = 1; window <= 2; ++window) {
    SCOPED_TRACE(window);
    // Starts at -1, so a window whose handler never ran cannot match the expected count.
    int seen = -1;
    WhenModal<CDeviceInfoDlg>([&](CDeviceInfoDlg* d) {
      // The opening query, then the timer's every two seconds.
      for (int tick = 0; tick < 3; ++tick) d->OnPrlTimer();
      seen = refusals.shown.load();
      Press(d, 1);
    });
    CDeviceInfoDlg dlg(nullptr, DeviceTexts{}, &queries);
    dlg.DoModal();
    EXPECT_EQ(seen, window);
    EXPECT_TRUE(dlg.m_strPrl.empty());
  }
  // The recorder is a local object while the port lives on until TearDown closes it, so the port
  // must let go of it here.
  port->SetNotices(nullptr);
}

TEST_F(OptionsGui, CdmaModeSaysSavedOnCloseAndNothingOnOk) {
  struct Case {
    const char* how;
    std::function<void(CCdmaModeDlg*)> act;
    bool saysSaved;
  };
  // Leaving by the close button or the close box reports the save, while OK closes without a word.
  // The messages are cleared for each case, so one case cannot satisfy the next.
  const Case cases[] = {
      {"close button", [](CCdmaModeDlg* d) { Press(d, CCdmaModeDlg::kClose); }, true},
      {"close box", [](CCdmaModeDlg* d) { d->Close(); }, true},
      {"OK", [](CCdmaModeDlg* d) { Press(d, 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Messages().clear();
    WhenModal<CCdmaModeDlg>(c.act);
    CCdmaModeDlg dlg(nullptr);
    dlg.DoModal();
    if (c.saysSaved) EXPECT_EQ(Messages(), std::vector<platform::WString>{u"Save successfully!"});
    else EXPECT_TRUE(Messages().empty());
  }
}

}  // namespace

namespace {

// The upgrade road through the page against an nginx the test starts: the
// check's answers by version file, a missing file and a silent server, a
// signed program downloaded and started, a hang-up during a throttled
// download and the window going mid-download. The server and key come from
// the installation file in the program's folder.
class UpgradeGui : public OptionsGui {
 protected:
  void SetUp() override {
    OptionsGui::SetUp();
    // The check is refused with a message unless the program believes it is connected, so the flag
    // is set for every upgrade test and cleared again in TearDown.
    g_bNetConnected = 1;
    key = root / "keys";
    savePath = root / "RKT404-Upgrade.exe";
    fs::create_directories(key);
  }
  void TearDown() override {
    g_bNetConnected = 0;
    // The page and any download it still runs go before the server they talk to.
    OptionsGui::TearDown();
    nginx.Stop();
  }
  static void OpenSsl(const std::string& args) {
    // The arguments go through the shell as they are, so paths in them must hold no spaces or
    // shell characters. The output is dropped, and the command itself is printed if it fails.
    const std::string command = "openssl " + args + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // nginx with the version file; throttled: the program at 40 kB/s a
  // connection.
  void Serve(const std::string& versionFile, bool throttled = false) {
    // The limit applies to this one exact path, so the version file and the signature still arrive
    // at full speed.
    const std::string locations =
        throttled ? "    location = /UpgradeR-KT404/rkt404-upgrade.exe { limit_rate 40k; }\n" : "";
    ASSERT_TRUE(nginx.Start(locations));
    nginx.AddFile("UpgradeR-KT404/R-KT404.xml", {versionFile.begin(), versionFile.end()});
    // The port is known only once nginx has started, so the installation file is written last.
    Install(nginx.Port());
  }
  void Install(uint16_t port) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // page reads it. The key path is relative to the program's folder and names the public key
    // that ServeProgram creates there.
    std::ofstream(root / "Installation.ini") << "[Installation]\nUpgradeServer=127.0.0.1:" << port
                                             << "\nUpgradeKey=keys/key.pub\n";
  }
  // A signed program: a script that leaves a marker when it runs.
  void ServeProgram(size_t padding) {
    const std::string k = key.string();
    OpenSsl("genpkey -algorithm ed25519 -out " + k + "/key.pem");
    OpenSsl("pkey -in " + k + "/key.pem -pubout -out " + k + "/key.pub");
    // The shell leaves at "exit 0", and the final "#" opens a comment line that takes the padding.
    // The size can therefore be chosen freely without changing what the script does.
    std::string script = "#!/bin/sh\ntouch '" + (root / "ran").string() + "'\nexit 0\n#";
    script.append(padding, 'x');
    script += "\n";
    std::ofstream(key / "program", std::ios::binary) << script;
    // Ed25519 signs the message itself and not a digest made beforehand, hence -rawin.
    OpenSsl("pkeyutl -sign -rawin -inkey " + k + "/key.pem -in " + k + "/program -out " + k + "/program.sig");
    program.assign(script.begin(), script.end());
    nginx.AddFile("UpgradeR-KT404/rkt404-upgrade.exe", program);
    const std::string sig = ReadAll(key / "program.sig");
    nginx.AddFile("UpgradeR-KT404/rkt404-upgrade.exe.sig", {sig.begin(), sig.end()});
    // Supplies the path a person would pick, so no file dialog has to be answered.
    page->m_chooseSavePath = [this] { return savePath.string(); };
  }
  bool Shown(int id) { return page->FindWindow(id) && page->FindWindow(id)->IsShown(); }
  // Gives -1 when there is no gauge, so a missing bar is not taken for an empty one.
  int Bar() {
    auto* bar = dynamic_cast<wxGauge*>(page->FindWindow(COptionsDlg::kProgress));
    return bar ? bar->GetValue() : -1;
  }
  bool Has(const platform::WString& text) {
    return std::find(Messages().begin(), Messages().end(), text) != Messages().end();
  }

  NginxServer nginx;
  fs::path key;
  fs::path savePath;
  std::vector<uint8_t> program;
};

TEST_F(UpgradeGui, CheckAnswersByTheVersionFile) {
  Serve("");
  struct Case {
    const char* what;
    std::string body;
    bool present;  // false: no version file on the server
    int answer;
    platform::WString message;  // empty: none
    bool enabledAfter;
  };
  // The "same" case marks the running version as 03, so only 04 gets the offer, and 03 and 02 get
  // the same reply. In the long case 1023 spaces put the marker at offset 1023, and the check no
  // longer finds it. A missing file brings no message but leaves the button off.
  const Case cases[] = {
      {"newer, Cancel", "<v>KRTX404QZ04</v>", true, wxCANCEL, LangString(35444), true},
      {"same", "KRTX404QZ03", true, wxOK, LangString(35445), true},
      {"older", "KRTX404QZ02", true, wxOK, LangString(35445), true},
      {"no marker", "<v>4</v>", true, wxOK, u"Do not find the version number!", true},
      {"marker past byte 1023", std::string(1023, ' ') + "KRTX404QZ09", true, wxOK,
       u"Do not find the version number!", true},
      {"missing (404)", "", false, wxOK, u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = nginx.Folder() + "/www/UpgradeR-KT404/R-KT404.xml";
    if (c.present) nginx.AddFile("UpgradeR-KT404/R-KT404.xml", {c.body.begin(), c.body.end()});
    else fs::remove(file);
    Messages().clear();
    // Makes each case start with a usable button, whatever the one before it left.
    page->FindWindow(COptionsDlg::kUpgrade)->Enable();
    // Copied into the lambda by value, because the answer function stays in the application object
    // after this round of the loop has ended.
    const int answer = c.answer;
    TheTestApp().answer = [answer](long) { return answer; };
    Press(page, COptionsDlg::kUpgrade);
    PumpUntil([] { return false; }, 100);
    if (c.message.empty()) EXPECT_TRUE(Messages().empty());
    else EXPECT_EQ(Messages(), std::vector<platform::WString>{c.message});
    EXPECT_EQ(Enabled(COptionsDlg::kUpgrade), c.enabledAfter);
    EXPECT_FALSE(page->Upgrade().Downloading());
    EXPECT_FALSE(Shown(COptionsDlg::kProgress));
  }
  // The check comes back with the next connection.
  OptionsPageConnectionUp(page);
  EXPECT_TRUE(PumpUntil([&] { return Enabled(COptionsDlg::kUpgrade); }, 2000));

  // Not connected: said so, nothing asked of the server.
  g_bNetConnected = 0;
  Messages().clear();
  Press(page, COptionsDlg::kUpgrade);
  EXPECT_EQ(Messages(), std::vector<platform::WString>{u" please connect to Internet first!"});
  EXPECT_TRUE(Enabled(COptionsDlg::kUpgrade));
}

TEST_F(UpgradeGui, SilentServerLeavesTheCheckOffWithinABoundedWait) {
  // A listener that takes connections and never answers.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // The port is left at zero, so the system picks a free one; getsockname below reads it back for
  // the installation file.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // The system completes connections to a listening socket without an accept call, so the client
  // connects and then waits for an answer that does not come.
  ASSERT_EQ(listen(fd, 4), 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  Install(ntohs(a.sin_port));
  const auto start = std::chrono::steady_clock::now();
  // Fifteen seconds on the fast clock are about 0.75 s of real time. The 8 s limit leaves room for
  // a slow machine but would catch a wait measured on the real clock.
  Press(page, COptionsDlg::kUpgrade);
  // 15 s of the test clock.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(Enabled(COptionsDlg::kUpgrade));
  close(fd);
}

TEST_F(UpgradeGui, SignedProgramDownloadedAndStarted) {
  Serve("KRTX404QZ04");
  ServeProgram(400000);
  TheTestApp().answer = [](long) { return wxOK; };
  Press(page, COptionsDlg::kUpgrade);
  ASSERT_TRUE(PumpUntil([&] { return Has(u"Downloaded Sucessfully!"); }, 30000));
  // Joining makes sure that the download's thread has finished, and the pump after it delivers
  // events still queued, so the exact message list below is final.
  page->Upgrade().Join();
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(Messages(), (std::vector<platform::WString>{LangString(35444), u"Downloaded Sucessfully!"}));
  std::ifstream in(savePath, std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), program);
  // The program runs as a process of its own, so its marker may appear after the page has reported
  // success and has to be waited for.
  EXPECT_TRUE(PumpUntil([&] { return fs::exists(root / "ran"); }, 10000));
  EXPECT_TRUE(Enabled(COptionsDlg::kUpgrade));
  EXPECT_FALSE(Shown(COptionsDlg::kProgress));
  EXPECT_FALSE(Shown(COptionsDlg::kDownloading));
  EXPECT_EQ(Bar(), 0);
}

TEST_F(UpgradeGui, HangUpDuringAThrottledDownload) {
  Serve("KRTX404QZ04", true);
  // Three million bytes at 40 kB/s take over a minute, so the download is surely still running
  // when the line is hung up.
  ServeProgram(3000000);
  TheTestApp().answer = [](long) { return wxOK; };
  Press(page, COptionsDlg::kUpgrade);
  // A bar above zero means that data has already arrived, so the stop hits a download in progress
  // and not one still connecting.
  ASSERT_TRUE(PumpUntil([&] { return Shown(COptionsDlg::kProgress) && Bar() > 0; }, 20000));
  EXPECT_TRUE(Shown(COptionsDlg::kDownloading));
  EXPECT_FALSE(Enabled(COptionsDlg::kUpgrade));
  // What the connection page does when the line is hung up.
  OptionsPageStopDownload(page);
  page->Upgrade().Join();
  PumpUntil([] { return false; }, 200);
  const platform::WString failed = u"Downloading failed, Please check network connection!";
  EXPECT_EQ(Messages(), (std::vector<platform::WString>{LangString(35444), failed}));
  EXPECT_FALSE(Shown(COptionsDlg::kProgress));
  EXPECT_FALSE(Shown(COptionsDlg::kDownloading));
  EXPECT_EQ(Bar(), 0);
  EXPECT_TRUE(Enabled(COptionsDlg::kUpgrade));
  // What had been received is not left behind under the chosen name, and nothing was started.
  EXPECT_FALSE(fs::exists(savePath));
  EXPECT_FALSE(fs::exists(root / "ran"));
  // A later hang-up finds nothing to stop.
  OptionsPageStopDownload(page);
  PumpUntil([] { return false; }, 100);
  // The count is still one, so the second stop did not report the failure again.
  EXPECT_EQ(std::count(Messages().begin(), Messages().end(), failed), 1);
}

TEST_F(UpgradeGui, WindowGoingMidDownload) {
  Serve("KRTX404QZ04", true);
  ServeProgram(3000000);
  TheTestApp().answer = [](long) { return wxOK; };
  Press(page, COptionsDlg::kUpgrade);
  ASSERT_TRUE(PumpUntil([&] { return Shown(COptionsDlg::kProgress); }, 20000));
  const auto start = std::chrono::steady_clock::now();
  frame->Destroy();
  // Cleared so that TearDown does not destroy the frame a second time. The page goes with the
  // frame, so from here on only files, messages and the elapsed time are checked.
  frame = nullptr;
  PumpUntil([] { return false; }, 200);
  // The rest of the download would take over a minute, so staying below 8 s shows that closing the
  // window cuts it short and does not wait for its end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  EXPECT_FALSE(fs::exists(savePath));
  EXPECT_FALSE(fs::exists(root / "ran"));
  // Only the question about the new version was shown; with the page gone, the broken download is
  // not reported.
  EXPECT_EQ(Messages(), std::vector<platform::WString>{LangString(35444)});
}

}  // namespace
