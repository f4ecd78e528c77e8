// The connection page in the main window under Xvfb against the simulated
// modem, with the dial-up service running a fake pppd (the real chat on the
// simulator's data port) and a tree of interface counters: the built-in
// profiles, the APN refusal and "AT+CGDCONT" once per new APN (again after
// ERROR), the entry created then updated, dialling to connected and hanging
// up with its log record (the options page's upgrade check back on with the
// connection and at the hang-up), a drop's record, the watchdog with the
// modem's error text, and the dial-up service's error text with its number;
// a profile made in the profile editor dials.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "connection/ConnProfile.h"
#include "connection/LogData.h"
#include "connection/windows/ConnectDlg.h"
#include "connection/windows/DialProgressDlg.h"
#include "connection/windows/IpAddressCtrl.h"
#include "connection/windows/ProfileAdvancedDlg.h"
#include "connection/windows/ProfileDlg.h"
#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/TestApp.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "core/mainwindow/MainWindowLogic.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/OptionsDlg.h"
#include "core/windows/PageSteps.h"
#include "core/windows/TabDialog.h"
#include "platform/ras/PppdRas.h"
#include "platform/win32/Clock.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/DialupSim.h"
#include "ui/HoverButton.h"
#include "ui/SkinDraw.h"

namespace fs = std::filesystem;
using platform::W;
using platform::WString;

namespace {

const std::string kFakePppd = std::string(DASH_BINARY_DIR) + "/tests-bin/fake-pppd";

bool PumpUntil(const std::function<bool()>& done, int ms = 20000) { return dashgui::PumpUntil(done, ms); }

void Click(wxWindow* w) {
  for (wxEventType t : {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
    wxMouseEvent e(t);
    e.SetPosition(wxPoint(5, 5));
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  }
}

// The pollers WhenOpen started (stopped and freed at the end of a test).
std::vector<std::unique_ptr<wxTimer>>& Pollers() {
  static std::vector<std::unique_ptr<wxTimer>> pollers;
  return pollers;
}

// Runs `fn` with the shown window of type T once it shows: a modal dialog
// the test's own action opened, polled from its modal loop.
template <typename T>
void WhenOpen(std::function<void(T*)> fn, int triesLeft = 400) {
  auto& timer = Pollers().emplace_back(std::make_unique<wxTimer>());
  timer->Bind(wxEVT_TIMER, [fn, triesLeft](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* t = dynamic_cast<T*>(w); t && t->IsShown()) return fn(t);
    if (triesLeft > 0) WhenOpen<T>(fn, triesLeft - 1);
  });
  timer->StartOnce(20);
}

void Press(wxWindow* dlg, int id) {
  wxWindow* w = dlg->FindWindow(id);
  if (!w) return;
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(w);
  w->GetEventHandler()->ProcessEvent(e);
}

void SetText(wxWindow* dlg, int id, const char* text) {
  if (auto* t = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id))) t->ChangeValue(text);
}

void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

class ConnectPageGui : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("connpage-gui");
    setenv("FAKE_PPPD_RECORD", (root / "pppd-record").c_str(), 1);
    unsetenv("FAKE_PPPD_MODE");
    ASSERT_NO_FATAL_FAILURE(dashgui::UseProgramFolder(root));
    platform::CopyToBuffer(Setup_sz3GType, std::size(Setup_sz3GType), u"WCDMA");
    Internet_nPromptEnable = Internet_nPromptDisconnEnable = 0;
    g_bAppLocked = false;
    g_bNetConnected = 0;
    platform::SetClock(&fast);
    TheTestApp().m_pConnProfiles = std::make_unique<CConnProfile>(root.string(), ProfileStoreKind::DialUp);
    TheTestApp().m_pNdisProfiles = std::make_unique<CConnProfile>(root.string(), ProfileStoreKind::Ndis);
    TheTestApp().m_pLogData = std::make_unique<CLogData>(root.string());
    TheTestApp().m_pConnProfiles->Open();
    TheTestApp().m_pNdisProfiles->Open();
    TheTestApp().m_pLogData->Open();
    ASSERT_TRUE(sim.Start());
    platform::ras::PppdRas::Config cfg;
    cfg.pppd = kFakePppd;
    cfg.entriesPath = (root / "config/dialup-entries").string();
    cfg.netRoot = (root / "net").string();
    cfg.scriptRoot = root.string();
    ras = std::make_unique<platform::ras::PppdRas>([this] { return sim.DataPortPath(); }, cfg);
    auto& o = CConnectDlg::TestOverrides();
    o.ras = ras.get();
    o.openWebPage = [this] { ++webPages; };
    o.findModemDevice = [](WString& name) {
      name = u"Simulated Modem";
      return true;
    };
  }

  void Open() {
    port = std::make_unique<CModemPort>();
    ASSERT_TRUE(port->Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true));
    CreateAtDispatchEvents();
    CDashboardDlg::Context ctx;
    ctx.port = port.get();
    ctx.services.findPort = [this](char16_t* name, size_t cap) {
      platform::CopyToBuffer(name, cap, platform::Utf8ToWide(sim.AtPortPath()));
      return true;
    };
    ctx.services.waitForModem = [this] {
      return port->Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true) ? 1 : 0;
    };
    dlg = new CDashboardDlg(nullptr, ctx);
    g_pMainDlg = dlg;
    g_AtDispatcher.StartThreads(port.get(), &dlg->Logic().m_bIncomingCall);
    ASSERT_TRUE(dlg->CreateFromTemplate());
    dlg->Show();
    ASSERT_TRUE(PumpUntil([&] { return port->GetState() == CModemPort::kReady; }));
    page = dlg->m_pConnectPage;
    ASSERT_NE(page, nullptr);
    CTabDialog* tabs = dlg->TabDialog();
    Click(tabs->Button(CTabDialog::kBtnConnect));
    ASSERT_TRUE(PumpUntil([&] { return !tabs->Sliding() && page->IsShown(); }));
    combo = dynamic_cast<wxComboBox*>(page->FindWindow(CConnectDlg::kProfiles));
    button = page->FindWindow(CConnectDlg::kBtnConnect);
    ASSERT_TRUE(combo && button);
  }

  void TearDown() override {
    for (auto& t : Pollers()) t->Stop();
    Pollers().clear();
    if (page && g_bNetConnected) page->Logic().HangUp();
    CConnectDlg::TestOverrides() = {};
    g_AtDispatcher.StopThreads();
    delete dlg;
    g_pMainDlg = nullptr;
    ras.reset();
    if (port) port->Close();
    port.reset();
    CloseAtDispatchEvents();
    sim.Unplug();
    TheTestApp().m_pConnProfiles.reset();
    TheTestApp().m_pNdisProfiles.reset();
    TheTestApp().m_pLogData.reset();
    platform::SetClock(nullptr);
    TheTestApp().messages.clear();
    TheTestApp().answer = nullptr;
    SetLanguagePack(nullptr);
    g_strAppDir.clear();
    g_bNetConnected = 0;
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(root, ec);
  }

  // The connect button pressed as a person presses it: the progress dialog
  // that it opens runs modally inside the pumping.
  void PressConnect() {
    wxTheApp->CallAfter([this] {
      wxCommandEvent e(wxEVT_BUTTON, CConnectDlg::kBtnConnect);
      e.SetEventObject(button);
      button->GetEventHandler()->ProcessEvent(e);
    });
  }
  bool Connected() { return g_bNetConnected == 1 && page->DialProgress() == nullptr; }
  void AddProfile(const char16_t* name, const char16_t* apn, bool isDefault) {
    ConnProfileRecord r;
    r.m_nDefault = isDefault ? 1 : 0;
    r.m_nConnType = 1;
    platform::CopyToBuffer(r.m_szName, std::size(r.m_szName), name);
    platform::CopyToBuffer(r.m_szNumber, std::size(r.m_szNumber), u"*99#");
    platform::CopyToBuffer(r.m_szUserName, std::size(r.m_szUserName), u"web");
    platform::CopyToBuffer(r.m_szPassword, std::size(r.m_szPassword), u"pw-Q81z");
    platform::CopyToBuffer(r.m_szApn, std::size(r.m_szApn), apn);
    TheTestApp().m_pConnProfiles->AddProfile(r);
    page->RefreshDialProfiles();
  }
  WString Last() { return TheTestApp().messages.empty() ? WString() : TheTestApp().messages.back(); }

  fs::path root;
  platform::ScaledClock fast{10};
  modemsim::AtModem sim;
  modemsim::DialupSim dialup{sim};
  std::unique_ptr<platform::ras::PppdRas> ras;
  std::unique_ptr<CModemPort> port;
  CDashboardDlg* dlg = nullptr;
  CConnectDlg* page = nullptr;
  wxComboBox* combo = nullptr;
  wxWindow* button = nullptr;
  int webPages = 0;
};

TEST_F(ConnectPageGui, DialsHangsUpAndWritesTheApnOncePerNewApn) {
  Open();
  // The built-in profiles fill the empty store.
  ASSERT_EQ(combo->GetCount(), 2u);
  EXPECT_EQ(combo->GetString(0).ToStdString(), "Orvo Talvex Nimb Postpaid");
  EXPECT_EQ(combo->GetString(1).ToStdString(), "Orvo Talvex Nimb Prepaid");
  EXPECT_EQ(combo->GetSelection(), 0);
  EXPECT_EQ(button->GetLabel(), ToWx(LangString(404)));

  // Under WCDMA a profile without an APN is refused.
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return !TheTestApp().messages.empty(); }));
  EXPECT_EQ(Last(), LangString(403));
  EXPECT_TRUE(page->FindWindow(CConnectDlg::kApnHint)->IsEnabled());

  AddProfile(u"Work; rm -rf x", u"apn.one", true);
  ASSERT_EQ(combo->GetSelection(), 2);
  // The options page's upgrade check, off after a failed check, comes back
  // with the connection, and again at the hang-up (the download's stop).
  ASSERT_NE(dlg->m_pOptionsPage, nullptr);
  wxWindow* check = dlg->m_pOptionsPage->FindWindow(COptionsDlg::kUpgrade);
  ASSERT_NE(check, nullptr);
  check->Disable();
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return Connected(); })) << platform::WideToUtf8(Last());
  EXPECT_TRUE(PumpUntil([&] { return check->IsEnabled(); }, 2000));
  check->Disable();
  EXPECT_EQ(button->GetLabel(), ToWx(LangString(405)));
  EXPECT_EQ(webPages, 1);
  EXPECT_EQ(dialup.Dialled(), (std::vector<std::string>{"*99#"}));
  ASSERT_TRUE(PumpUntil([&] { return dialup.CgdcontCount() == 1; }));
  EXPECT_EQ(dialup.Apn(), "apn.one");
  // The entry was made for the profile's name and holds its number.
  platform::ras::Entry entry;
  ASSERT_TRUE(ras->Entries().Get(u"Work; rm -rf x", entry));
  EXPECT_EQ(entry.localPhoneNumber, u"*99#");

  // Traffic: the counters move; then hang up after Yes.
  WriteFile(root / "net/ppp0/statistics/tx_bytes", "1000\n");
  WriteFile(root / "net/ppp0/statistics/rx_bytes", "5000\n");
  WriteFile(root / "net/ppp0/statistics/tx_packets", "10\n");
  WriteFile(root / "net/ppp0/statistics/rx_packets", "20\n");
  ASSERT_TRUE(PumpUntil([&] { return page->TimerArmed(32); }));
  PumpUntil([] { return false; }, 400);  // four seconds on the fast clock
  TheTestApp().answer = [](long style) { return (style & wxYES_NO) ? wxYES : wxOK; };
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return g_bNetConnected == 0; }));
  EXPECT_TRUE(PumpUntil([&] { return check->IsEnabled(); }, 2000));
  EXPECT_EQ(button->GetLabel(), ToWx(LangString(404)));
  ASSERT_EQ(TheTestApp().m_pLogData->GetCount(), 1);
  const LogRecord rec = TheTestApp().m_pLogData->GetRecord(0);
  EXPECT_EQ(rec.m_dwSent, 1000u);
  EXPECT_EQ(rec.m_dwReceived, 5000u);
  dialup.ReleaseLine();

  // The same APN again: not sent a second time.
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return Connected(); }));
  EXPECT_EQ(dialup.CgdcontCount(), 1);
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return g_bNetConnected == 0; }));
  dialup.ReleaseLine();

  // A new APN the modem refuses is sent again at the next dial.
  ConnProfileRecord r;
  TheTestApp().m_pConnProfiles->GetProfile(&r, 2);
  platform::CopyToBuffer(r.m_szApn, std::size(r.m_szApn), u"apn.two");
  TheTestApp().m_pConnProfiles->SetProfile(2, r);
  sim.SetFault("AT+CGDCONT", modemsim::Fault::Error);
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return Connected(); }));
  EXPECT_EQ(dialup.CgdcontCount(), 1);
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return g_bNetConnected == 0; }));
  dialup.ReleaseLine();
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return Connected() && dialup.CgdcontCount() == 2; }));
  EXPECT_EQ(dialup.Apn(), "apn.two");
  EXPECT_EQ(webPages, 4);
}

TEST_F(ConnectPageGui, ADropWritesItsRecordAndErrorsAreShown) {
  Open();
  AddProfile(u"Mine", u"apn.one", true);
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return Connected(); }));
  WriteFile(root / "net/ppp0/statistics/tx_bytes", "300\n");
  WriteFile(root / "net/ppp0/statistics/rx_bytes", "700\n");
  WriteFile(root / "net/ppp0/statistics/tx_packets", "3\n");
  WriteFile(root / "net/ppp0/statistics/rx_packets", "7\n");
  PumpUntil([] { return false; }, 400);  // four seconds on the fast clock
  dialup.DropLine();
  ASSERT_TRUE(PumpUntil([&] { return g_bNetConnected == 0; }));
  ASSERT_EQ(TheTestApp().m_pLogData->GetCount(), 1);
  EXPECT_EQ(TheTestApp().m_pLogData->GetRecord(0).m_dwReceived, 700u);
  EXPECT_EQ(button->GetLabel(), ToWx(LangString(404)));

  // A refused login: the service's text and its number.
  setenv("FAKE_PPPD_MODE", "auth-fail", 1);
  TheTestApp().messages.clear();
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return !TheTestApp().messages.empty() && page->DialProgress() == nullptr; }));
  EXPECT_EQ(Last(), u"The user name or password was not accepted. Error Code=691");
  EXPECT_EQ(page->Logic().RasHandle(), 0u);
  unsetenv("FAKE_PPPD_MODE");
  dialup.ReleaseLine();

  // No answer to the dial for 30 s: hung up, and the modem's own text
  // shown, or the fixed one when it says "SUCCESS".
  dialup.SetDialAnswer(modemsim::DialupSim::DialAnswer::Silence);
  for (const char* modemText : {"SUCCESS", "NO SERVICE"}) {
    dialup.SetErrorText(modemText);
    TheTestApp().messages.clear();
    PressConnect();
    ASSERT_TRUE(PumpUntil([&] { return !TheTestApp().messages.empty() && page->DialProgress() == nullptr; }, 30000));
    EXPECT_EQ(Last(), std::string(modemText) == "SUCCESS" ? WString(CConnectLogic::kTextConnectError)
                                                          : WString(u"NO SERVICE"));
    EXPECT_EQ(g_bNetConnected, 0);
    EXPECT_EQ(page->Logic().RasHandle(), 0u);
    EXPECT_EQ(port->GetState(), CModemPort::kReady);
  }
}

// A profile made in the profile editor, opened as the options page opens
// it: the page's list takes it at once, and it dials with its own address
// and the configured APN.
TEST_F(ConnectPageGui, AProfileFromTheEditorJoinsThePageAndDials) {
  Open();
  platform::CopyToBuffer(Internet_szAPN, std::size(Internet_szAPN), u"apn.editor");
  SaveSettings();  // the editor reads the settings file as it opens
  std::vector<std::string> steps;
  WhenOpen<CProfileDlg>([&](CProfileDlg* editor) {
    WhenOpen<CProfileAdvancedDlg>([&](CProfileAdvancedDlg* add) {
      SetText(add, CProfileAdvancedDlg::kName, "Office");
      SetText(add, CProfileAdvancedDlg::kNumber, "*99#");
      auto* radio = dynamic_cast<wxRadioButton*>(add->FindWindow(CProfileAdvancedDlg::kRadioSpecific));
      radio->SetValue(true);
      wxCommandEvent e(wxEVT_RADIOBUTTON, CProfileAdvancedDlg::kRadioSpecific);
      e.SetEventObject(radio);
      radio->GetEventHandler()->ProcessEvent(e);
      dynamic_cast<CIpAddressCtrl*>(add->FindWindow(CProfileAdvancedDlg::kAddressIds[0]))
          ->SetAddress({10, 1, 1, 7});
      Press(add, 1);
      WhenOpen<CProfileDlg>([&](CProfileDlg* e2) {
        steps.push_back(dynamic_cast<wxChoice*>(e2->FindWindow(CProfileDlg::kList))->GetStringSelection().utf8_string());
        Press(e2, 2);
      });
    });
    Press(editor, CProfileDlg::kNew);
  });
  RunProfileDialog(dlg);
  EXPECT_EQ(steps, std::vector<std::string>{"Office"});
  ASSERT_EQ(combo->GetCount(), 3u);
  EXPECT_EQ(combo->GetString(2).ToStdString(), "Office");
  combo->SetSelection(2);
  PressConnect();
  ASSERT_TRUE(PumpUntil([&] { return Connected(); })) << platform::WideToUtf8(Last());
  EXPECT_EQ(dialup.Apn(), "apn.editor");
  std::ifstream record(root / "pppd-record");
  const std::string args((std::istreambuf_iterator<char>(record)), std::istreambuf_iterator<char>());
  EXPECT_NE(args.find("\n10.1.1.7:\n"), std::string::npos) << args;
}

// The connection windows' --screenshots scenes, run by the main window as
// the program runs them: each saves a picture that is not blank, and the
// page is idle again afterwards.
TEST_F(ConnectPageGui, PictureScenesSaveEveryConnectionWindow) {
  Open();
  const fs::path shots = root / "shots";
  fs::create_directories(shots);
  CDashboardDlg::SetScenePrefix("connection-");
  dlg->ScreenshotsWhenReady(shots.string());
  const char* names[] = {"connection-idle", "connection-dialling", "connection-connected", "connection-profiles",
                         "connection-usage-alert"};
  const bool all = PumpUntil(
      [&] {
        for (const char* n : names)
          if (!fs::exists(shots / (std::string(n) + ".png"))) return false;
        return true;
      },
      60000);
  CDashboardDlg::SetScenePrefix("");
  ASSERT_TRUE(all);
  for (const char* n : names) {
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(wxString::FromUTF8((shots / (std::string(n) + ".png")).string()), wxBITMAP_TYPE_PNG)) << n;
    const unsigned char* px = picture.GetData();
    bool varied = false;
    for (int i = 3; i < picture.GetWidth() * picture.GetHeight() * 3 && !varied; i += 3)
      varied = px[i] != px[0] || px[i + 1] != px[1] || px[i + 2] != px[2];
    EXPECT_TRUE(varied) << n << " is blank";
  }
  EXPECT_EQ(button->GetLabel(), ToWx(LangString(404)));
}

}  // namespace
