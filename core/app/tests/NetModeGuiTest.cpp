// The network-mode dialog under Xvfb against the simulated modem over its
// pseudo-terminal, driven as a person drives it: the options command opens
// it, a mode preference goes to the modem as "AT+PHPREF=", an operator search
// fills the list and a chosen operator is registered with; silence, closing
// in the middle of a command and garbled search answers.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/timer.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "connection/windows/ModePreferenceDlg.h"
#include "connection/windows/NetModeDlg.h"
#include "connection/windows/RegistrationModeDlg.h"
#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/TestApp.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "core/atchannel/ModemStatus.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/AboutDlg.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/OptionsDlg.h"
#include "core/windows/PageSteps.h"
#include "platform/win32/Clock.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/DialupSim.h"
#include "ui/ColorTabCtrl.h"
#include "ui/HeaderListCtrl.h"

namespace fs = std::filesystem;
using dashgui::PumpUntil;
using platform::WString;

namespace {

using dashgui::Press;
using dashgui::WhenModal;

// A button pressed from the event loop: what it opens modally runs inside
// the test's pumping.
void PressLater(wxWindow* parent, int id) {
  wxTheApp->CallAfter([parent, id] { Press(parent, id); });
}

void ChooseRadio(wxWindow* parent, int id) {
  auto* r = dynamic_cast<wxRadioButton*>(parent->FindWindow(id));
  ASSERT_NE(r, nullptr) << id;
  ASSERT_TRUE(r->IsEnabled()) << id;
  r->SetValue(true);
  wxCommandEvent e(wxEVT_RADIOBUTTON, id);
  e.SetEventObject(r);
  e.SetInt(1);
  r->GetEventHandler()->ProcessEvent(e);
}

bool Checked(wxWindow* parent, int id) {
  auto* r = dynamic_cast<wxRadioButton*>(parent->FindWindow(id));
  return r && r->GetValue();
}

bool Enabled(wxWindow* parent, int id) {
  wxWindow* w = parent->FindWindow(id);
  return w && w->IsEnabled();
}

// A click on tab `index` of the strip.
void ClickTab(CColorTabCtrl* tabs, int index) {
  const ui::Rect r = tabs->GetItemRect(index);
  wxMouseEvent e(wxEVT_LEFT_DOWN);
  e.SetPosition(wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  e.SetEventObject(tabs);
  tabs->GetEventHandler()->ProcessEvent(e);
}

// The list's rows, each row's cells joined with "|".
std::vector<std::string> Rows(CRegistrationModeDlg* page) {
  std::vector<std::string> rows;
  wxListCtrl* list = page->List()->List();
  for (long i = 0; i < list->GetItemCount(); ++i) {
    std::string row;
    for (int c = 0; c < list->GetColumnCount(); ++c)
      row += (c ? "|" : "") + list->GetItemText(i, c).ToStdString();
    rows.push_back(row);
  }
  return rows;
}

using R = std::vector<std::string>;

const R kDefaultRows{"Current|Orvo Net|31001|WCDMA", "Available|Talvex|31002|GSM", "Forbidden|Nimb|31003|GSM Compact"};

class NetModeGui : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("netmode-gui");
    ASSERT_NO_FATAL_FAILURE(dashgui::UseProgramFolder(root));
    g_nNetModeChoice = 0;
    platform::SetClock(&fast);
    ASSERT_TRUE(sim.Start());
    port = std::make_unique<CModemPort>();
    ASSERT_TRUE(port->Open(platform::Utf8ToWide(sim.AtPortPath()).c_str(), true));
    CreateAtDispatchEvents();
    g_AtDispatcher.StartThreads(port.get(), &incomingCall);
    ASSERT_TRUE(PumpUntil([&] { return g_AtDispatcher.ParseThreadReady() && port->ReaderReady(); }));
    g_AtDispatcher.GoEvent()->Set();
    frame = new wxFrame(nullptr, wxID_ANY, "netmode", wxDefaultPosition, wxSize(600, 480));
    frame->Show();
  }
  void TearDown() override {
    CloseDialog();
    if (frame) frame->Destroy();
    PumpUntil([] { return false; }, 20);
    g_AtDispatcher.StopThreads();
    if (port) port->Close();
    port.reset();
    CloseAtDispatchEvents();
    sim.Unplug();
    Main_nCompany = 1;
    g_nNetModeChoice = 0;
    dashgui::LeaveProgramFolder(root);
  }

  // The dialog shown without its modal loop, so that the test drives it.
  void OpenDialog() {
    CNetModeDlg::Host host;
    host.port = port.get();
    host.dispatcher = &g_AtDispatcher;
    host.refreshModePreference = [this] { ++refreshes; };
    dlg = new CNetModeDlg(frame, std::move(host));
    ASSERT_TRUE(dlg->CreateFromTemplate());
    dlg->Show();
    mode = dlg->ModePage();
    reg = dlg->RegistrationPage();
    ASSERT_TRUE(mode && reg);
  }
  void CloseDialog() {
    if (!dlg) return;
    dlg->Close();
    delete dlg;
    dlg = nullptr;
    mode = nullptr;
    reg = nullptr;
  }
  // The registration page in manual mode.
  void ManualPage() {
    ClickTab(dlg->Tabs(), 1);
    ASSERT_TRUE(reg->IsShown());
    ASSERT_FALSE(mode->IsShown());
    ChooseRadio(reg, CRegistrationModeDlg::kRadioManual);
  }
  // Search pressed; the wait runs until the command has ended.
  void Search() {
    PressLater(reg, CRegistrationModeDlg::kBtnSearch);
    wxTheApp->ProcessPendingEvents();
    ASSERT_TRUE(PumpUntil([&] { return Idle() && Enabled(reg, CRegistrationModeDlg::kBtnApply); }));
  }
  // Apply pressed; the wait runs until the outcome shows.
  void Apply() {
    PressLater(reg, CRegistrationModeDlg::kBtnApply);
    wxTheApp->ProcessPendingEvents();
    ASSERT_TRUE(PumpUntil([&] { return !Messages().empty() && Idle(); }));
    PumpUntil([] { return false; }, 50);
  }
  bool Idle() { return reg->Logic().Kind() == CRegistrationModeLogic::kNone && reg->WaitDialog() == nullptr; }
  std::vector<WString>& Messages() { return TheTestApp().messages; }
  std::vector<WString> MessagesOf(std::initializer_list<int> ids) {
    std::vector<WString> out;
    for (int id : ids) out.push_back(LangString(static_cast<uint32_t>(id)));
    return out;
  }
  size_t Count(const std::string& command) {
    size_t n = 0;
    for (const auto& c : sim.Commands()) n += c == command;
    return n;
  }

  platform::ScaledClock fast{10};
  fs::path root;
  modemsim::AtModem sim;
  modemsim::DialupSim dialup{sim};
  std::unique_ptr<CModemPort> port;
  std::atomic<int> incomingCall{0};
  wxFrame* frame = nullptr;
  CNetModeDlg* dlg = nullptr;
  CModePreferenceDlg* mode = nullptr;
  CRegistrationModeDlg* reg = nullptr;
  int refreshes = 0;
};

TEST_F(NetModeGui, PreferenceGoesToTheModemAndTheNextOpeningShowsIt) {
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  EXPECT_TRUE(mode->IsShown());
  EXPECT_FALSE(reg->IsShown());
  EXPECT_TRUE(Checked(mode, CModePreferenceDlg::kFirstRadio));  // the preference starts at 0

  // The third radio: "AT+PHPREF=3", the modem says OK.
  ChooseRadio(mode, CModePreferenceDlg::kFirstRadio + 2);
  Press(mode, CModePreferenceDlg::kBtnApply);
  EXPECT_FALSE(Enabled(mode, CModePreferenceDlg::kBtnApply));
  ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }));
  EXPECT_EQ(Messages(), MessagesOf({CModePreferenceLogic::kMsgAccepted}));
  EXPECT_EQ(Count("AT+PHPREF=3"), 1u);
  EXPECT_EQ(g_nNetModeChoice.load(), 2);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Enabled(mode, CModePreferenceDlg::kFirstRadio + i)) << i;
  EXPECT_TRUE(Enabled(mode, CModePreferenceDlg::kBtnApply));
  // The accepted text has an id of its own: 384 stays the main window's "Help".
  EXPECT_EQ(LangString(384), u"Help");
  EXPECT_NE(LangString(CModePreferenceLogic::kMsgAccepted), u"Help");

  CloseDialog();
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  EXPECT_TRUE(Checked(mode, CModePreferenceDlg::kFirstRadio + 2));

  // A refusal: 376, the preference kept.
  Messages().clear();
  sim.SetFault("AT+PHPREF", modemsim::Fault::Error);
  ChooseRadio(mode, CModePreferenceDlg::kFirstRadio + 3);
  Press(mode, CModePreferenceDlg::kBtnApply);
  ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }));
  EXPECT_EQ(Messages(), MessagesOf({CModePreferenceLogic::kMsgRefused}));
  EXPECT_EQ(g_nNetModeChoice.load(), 2);
  EXPECT_TRUE(Enabled(mode, CModePreferenceDlg::kBtnApply));

  // No answer for 60 s: refused, the port takes the next command.
  Messages().clear();
  sim.SetFault("AT+PHPREF", modemsim::Fault::Drop);
  Press(mode, CModePreferenceDlg::kBtnApply);
  ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }));
  EXPECT_EQ(Messages(), MessagesOf({CModePreferenceLogic::kMsgRefused}));
  EXPECT_EQ(g_nNetModeChoice.load(), 2);
  EXPECT_EQ(port->GetState(), CModemPort::kReady);
  Messages().clear();
  Press(mode, CModePreferenceDlg::kBtnApply);
  ASSERT_TRUE(PumpUntil([&] { return !Messages().empty(); }));
  EXPECT_EQ(Messages(), MessagesOf({CModePreferenceLogic::kMsgAccepted}));
  EXPECT_EQ(g_nNetModeChoice.load(), 3);
}

TEST_F(NetModeGui, SearchedListAndManualRegistration) {
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  ClickTab(dlg->Tabs(), 1);
  EXPECT_TRUE(Checked(reg, CRegistrationModeDlg::kRadioAutomatic));
  EXPECT_FALSE(Enabled(reg, CRegistrationModeDlg::kBtnSearch));
  EXPECT_FALSE(Enabled(reg, CRegistrationModeDlg::kList));
  ASSERT_NO_FATAL_FAILURE(ManualPage());
  EXPECT_TRUE(Enabled(reg, CRegistrationModeDlg::kBtnSearch));

  // The search: the wait dialog runs with the animated text until the
  // answer fills the list.
  WString waitText;
  WhenModal<CInfoTextDlg>([&](CInfoTextDlg* d) { waitText = d->m_strText; });
  ASSERT_NO_FATAL_FAILURE(Search());
  EXPECT_EQ(Count("AT+COPS=?"), 1u);
  EXPECT_EQ(Rows(reg), kDefaultRows);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(waitText.substr(0, 20), LangString(382).substr(0, 20));
  for (int id : {CRegistrationModeDlg::kRadioAutomatic, CRegistrationModeDlg::kRadioManual, CRegistrationModeDlg::kList,
                 CRegistrationModeDlg::kBtnSearch, CRegistrationModeDlg::kBtnApply})
    EXPECT_TRUE(Enabled(reg, id)) << id;

  // Manual apply without a chosen row: 151, nothing sent.
  Press(reg, CRegistrationModeDlg::kBtnApply);
  EXPECT_EQ(Messages(), MessagesOf({151}));
  EXPECT_EQ(Count("AT+COPS=1,2,\"31002\""), 0u);

  // The second row chosen: registered with its id, then the mode refreshed.
  Messages().clear();
  reg->List()->List()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  ASSERT_NO_FATAL_FAILURE(Apply());
  EXPECT_EQ(dialup.Registration(), "31002");
  EXPECT_EQ(Messages(), MessagesOf({CRegistrationModeLogic::kMsgRegistered}));
  EXPECT_EQ(refreshes, 1);

  // Automatic empties the list; back in manual, apply asks for a row.
  Messages().clear();
  ChooseRadio(reg, CRegistrationModeDlg::kRadioAutomatic);
  EXPECT_TRUE(Rows(reg).empty());
  ChooseRadio(reg, CRegistrationModeDlg::kRadioManual);
  Press(reg, CRegistrationModeDlg::kBtnApply);
  EXPECT_EQ(Messages(), MessagesOf({151}));

  // Automatic registration: "AT+COPS=0".
  Messages().clear();
  ChooseRadio(reg, CRegistrationModeDlg::kRadioAutomatic);
  ASSERT_NO_FATAL_FAILURE(Apply());
  EXPECT_EQ(dialup.Registration(), "0");
  EXPECT_EQ(Messages(), MessagesOf({CRegistrationModeLogic::kMsgRegistered}));
  EXPECT_EQ(refreshes, 2);
  EXPECT_FALSE(Enabled(reg, CRegistrationModeDlg::kBtnSearch));

  // A registration the network refuses: 364, once.
  Messages().clear();
  sim.SetFault("AT+COPS=0", modemsim::Fault::CmeError, 1, 30);
  ASSERT_NO_FATAL_FAILURE(Apply());
  EXPECT_EQ(Messages(), MessagesOf({CRegistrationModeLogic::kMsgRegistrationFailed}));
  EXPECT_EQ(refreshes, 2);
}

TEST_F(NetModeGui, CompanyTwoLeavesTheIdColumnOutAndStillRegistersById) {
  Main_nCompany = 2;
  ASSERT_EQ(SaveSettings(), 0);  // the dialog reads the settings as it opens
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  ASSERT_NO_FATAL_FAILURE(ManualPage());
  ASSERT_NO_FATAL_FAILURE(Search());
  EXPECT_EQ(Rows(reg), (R{"Current|Orvo Net|WCDMA", "Available|Talvex|GSM", "Forbidden|Nimb|GSM Compact"}));
  reg->List()->List()->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  ASSERT_NO_FATAL_FAILURE(Apply());
  EXPECT_EQ(dialup.Registration(), "31003");
}

TEST_F(NetModeGui, SilenceEndsTheCommandAndFreesThePort) {
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  ASSERT_NO_FATAL_FAILURE(ManualPage());
  ASSERT_NO_FATAL_FAILURE(Search());
  ASSERT_EQ(Rows(reg), kDefaultRows);

  // 30 s without an answer to a search (3 s here): the wait closes, the
  // controls come back, the list stays, the port takes the next command.
  sim.SetFault("AT+COPS=?", modemsim::Fault::Drop);
  dialup.SetOperators(R"(+COPS: (1,"New","New","99999",2),,(0,1),(0,1,2))");
  ASSERT_NO_FATAL_FAILURE(Search());
  EXPECT_EQ(Messages(), MessagesOf({CRegistrationModeLogic::kMsgSearchFailed}));
  EXPECT_EQ(Rows(reg), kDefaultRows);
  EXPECT_EQ(port->GetState(), CModemPort::kReady);
  Messages().clear();
  ASSERT_NO_FATAL_FAILURE(Search());
  EXPECT_EQ(Rows(reg), (R{"Available|New|99999|WCDMA"}));
  EXPECT_TRUE(Messages().empty());

  // A registration without an answer: unsuccessful, said once, port ready.
  sim.SetFault("AT+COPS=1", modemsim::Fault::Drop);
  reg->List()->List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  ASSERT_NO_FATAL_FAILURE(Apply());
  EXPECT_EQ(Messages(), MessagesOf({CRegistrationModeLogic::kMsgRegistrationFailed}));
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(port->GetState(), CModemPort::kReady);
  EXPECT_TRUE(Enabled(reg, CRegistrationModeDlg::kBtnSearch));
}

TEST_F(NetModeGui, GarbledSearchAnswersSayTheSearchFailed) {
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  ASSERT_NO_FATAL_FAILURE(ManualPage());
  ASSERT_NO_FATAL_FAILURE(Search());
  ASSERT_EQ(Rows(reg), kDefaultRows);
  const struct {
    const char* name;
    std::function<void()> arrange;
    R rows;
  } cases[] = {
      {"error answer keeps the list", [&] { sim.SetFault("AT+COPS=?", modemsim::Fault::CmeError, 1, 30); },
       kDefaultRows},
      {"noise without a final result keeps the list", [&] { sim.SetFault("AT+COPS=?", modemsim::Fault::Garble); },
       kDefaultRows},
      {"plain ERROR keeps the list", [&] { sim.SetFault("AT+COPS=?", modemsim::Fault::Error); }, kDefaultRows},
      {"no ',,' empties the list", [&] { dialup.SetOperators(R"(+COPS: (2,"A","SA","1",2))"); }, R{}},
      {"malformed entries only", [&] { dialup.SetOperators(R"(+COPS: (2,"A","SA"),(1,"B","SB","6x",0),,(0,1))"); },
       R{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The list as it was before (after the noise, whose line the modem left
    // before this answer).
    dialup.SetOperators(modemsim::DialupSim::kDefaultOperators);
    ASSERT_NO_FATAL_FAILURE(Search());
    ASSERT_EQ(Rows(reg), kDefaultRows);
    Messages().clear();
    c.arrange();
    ASSERT_NO_FATAL_FAILURE(Search());
    EXPECT_EQ(Messages(), MessagesOf({CRegistrationModeLogic::kMsgSearchFailed}));
    EXPECT_EQ(Rows(reg), c.rows);
    EXPECT_EQ(port->GetState(), CModemPort::kReady);
    sim.ClearFaults();
  }
  // Nothing was registered or changed meanwhile.
  EXPECT_EQ(dialup.Registration(), "");
  EXPECT_EQ(g_nNetModeChoice.load(), 0);
}

TEST_F(NetModeGui, ClosingMidCommandAbandonsIt) {
  // The registration page: the wait closed with Esc, then the dialog, while
  // the modem holds its answer.
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  ASSERT_NO_FATAL_FAILURE(ManualPage());
  sim.SetFault("AT+COPS=?", modemsim::Fault::Hold);
  WhenModal<CInfoTextDlg>([](CInfoTextDlg* d) { d->Close(); });
  PressLater(reg, CRegistrationModeDlg::kBtnSearch);
  ASSERT_TRUE(PumpUntil([&] { return sim.HeldAnswers() == 1 && reg->WaitDialog() == nullptr; }));
  EXPECT_EQ(reg->Logic().Kind(), CRegistrationModeLogic::kSearch);
  EXPECT_NE(port->GetState(), CModemPort::kReady);
  CloseDialog();
  EXPECT_EQ(port->GetState(), CModemPort::kReady);
  // The late answer reaches nobody (and comes before the next command).
  const uint64_t stale = g_AtDispatcher.StaleFinalResults();
  sim.ReleaseHeld();
  ASSERT_TRUE(PumpUntil([&] { return g_AtDispatcher.StaleFinalResults() == stale + 1; }));
  PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(Messages().empty());

  // The mode-preference page closed while its command waits.
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  sim.SetFault("AT+PHPREF", modemsim::Fault::Hold);
  ChooseRadio(mode, CModePreferenceDlg::kFirstRadio + 1);
  Press(mode, CModePreferenceDlg::kBtnApply);
  ASSERT_TRUE(PumpUntil([&] { return sim.HeldAnswers() == 1; }));
  CloseDialog();
  EXPECT_EQ(port->GetState(), CModemPort::kReady);
  sim.ReleaseHeld();
  ASSERT_TRUE(PumpUntil([&] { return g_AtDispatcher.StaleFinalResults() == stale + 2; }));
  PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(g_nNetModeChoice.load(), 0);  // an abandoned OK sets nothing

  // The next dialog works on the same port.
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  ASSERT_NO_FATAL_FAILURE(ManualPage());
  ASSERT_NO_FATAL_FAILURE(Search());
  EXPECT_EQ(Rows(reg), kDefaultRows);
}

// The options page's network-mode command opens the dialog on the main
// window's port (the modem's type is WCDMA); Esc closes it.
class NetModeCommandGui : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("netmode-cmd-gui");
    ASSERT_NO_FATAL_FAILURE(dashgui::UseProgramFolder(root));
    platform::CopyToBuffer(Setup_sz3GType, std::size(Setup_sz3GType), u"WCDMA");
    ASSERT_TRUE(sim.Start());
    ASSERT_NO_FATAL_FAILURE(dashgui::OpenDashboard(sim, port, {}, dlg));
    ASSERT_TRUE(PumpUntil([&] { return port->GetState() == CModemPort::kReady && dlg->m_pOptionsPage; }));
  }
  void TearDown() override {
    dashgui::CloseDashboard(sim, port, dlg);
    dashgui::LeaveProgramFolder(root);
  }
  fs::path root;
  modemsim::AtModem sim;
  modemsim::DialupSim dialup{sim};
  std::unique_ptr<CModemPort> port;
  CDashboardDlg* dlg = nullptr;
};

TEST_F(NetModeCommandGui, OptionsCommandOpensTheDialog) {
  bool seen = false, modeShown = false, regHidden = false, afterEnter = false;
  WhenModal<CNetModeDlg>([&](CNetModeDlg* d) {
    seen = true;
    modeShown = d->ModePage()->IsShown();
    regHidden = !d->RegistrationPage()->IsShown();
    // Enter does nothing; the close box ends it.
    wxCommandEvent ok(wxEVT_BUTTON, 1);
    d->GetEventHandler()->ProcessEvent(ok);
    afterEnter = d->IsModal();
    wxTheApp->CallAfter([d] { d->Close(); });
  });
  wxTheApp->CallAfter([this] { OptionsPageCommand(dlg->m_pOptionsPage, COptionsDlg::kNetMode); });
  wxTheApp->ProcessPendingEvents();
  ASSERT_TRUE(PumpUntil([&] { return seen; }));
  ASSERT_TRUE(PumpUntil([] {
    for (wxWindow* w : wxTopLevelWindows)
      if (dynamic_cast<CNetModeDlg*>(w)) return false;
    return true;
  }));
  EXPECT_TRUE(modeShown);
  EXPECT_TRUE(regHidden);
  EXPECT_TRUE(afterEnter);
  EXPECT_TRUE(TheTestApp().messages.empty()) << platform::WideToUtf8(TheTestApp().messages.front());
  ASSERT_TRUE(PumpUntil([&] { return port->GetState() == CModemPort::kReady; }));
}

}  // namespace
