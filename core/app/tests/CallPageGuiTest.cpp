// The call page in the main window under Xvfb against the simulated modem:
// keypad clicks and a long press of '0' for '+', erase, dial, a tone, the
// volume slider and hang-up; the call lists' tabs, sorting and context
// menu; the PIN entry dialog's road to a blocked card.

#include <gtest/gtest.h>
#include <wx/fontenum.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "calls/HistData.h"
#include "calls/windows/CallDlg.h"
#include "calls/windows/CallListCtrl.h"
#include "calls/windows/PinDlgs.h"
#include "core/app/tests/DashboardGui.h"
#include "core/app/tests/TestApp.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/PageSteps.h"
#include "core/windows/PasswordDlg.h"
#include "calls/windows/PopDlg.h"
#include "calls/windows/ActivateDlg.h"
#include "calls/windows/CallLogDlg.h"
#include "calls/windows/CallSettingDlgs.h"
#include <wx/radiobut.h>
#include "core/windows/TabDialog.h"
#include "messages/ModemSmsLists.h"
#include "messages/SmsData.h"
#include "messages/SmsPageExchanges.h"
#include "messages/SmsReceiver.h"
#include "messages/windows/SmsDlg.h"
#include "platform/win32/Clock.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/VoiceSim.h"
#include "ui/ColorTabCtrl.h"
#include "ui/HoverButton.h"
#include "ui/SkinDraw.h"

namespace fs = std::filesystem;

namespace {

using dashgui::PumpUntil;

void Mouse(wxWindow* w, wxEventType t) {
  wxMouseEvent e(t);
  e.SetPosition(wxPoint(w->GetSize().x / 2, w->GetSize().y / 2));
  e.SetEventObject(w);
  w->GetEventHandler()->ProcessEvent(e);
}

// A press of `realMs` real milliseconds between the button's down and up.
void Press(wxWindow* w, int realMs = 0) {
  Mouse(w, wxEVT_ENTER_WINDOW);
  Mouse(w, wxEVT_LEFT_DOWN);
  if (realMs) std::this_thread::sleep_for(std::chrono::milliseconds(realMs));
  Mouse(w, wxEVT_LEFT_UP);
}

HistRecord Entry(const char16_t* number, double start, int duration) {
  HistRecord r;
  std::u16string n(number);
  std::copy(n.begin(), n.end(), r.m_szNumber);
  r.m_dtStart.m_dt = start;
  r.m_nDuration = duration;
  return r;
}

class CallPageGui : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempDir("callpage-gui");
    ASSERT_NO_FATAL_FAILURE(dashgui::UseProgramFolder(root));
    Main_nCall = 1;
    ASSERT_EQ(SaveSettings(), 0);
    g_bAppLocked = false;
    platform::SetClock(&fast);
    TheTestApp().m_pHistData = std::make_unique<CHistData>(root.string());
    TheTestApp().m_pHistData->Open();
    voice.Attach(sim);
    ASSERT_TRUE(sim.Start());
  }
  void Open() {
    CDashboardDlg::Context ctx;
    ctx.smsData = smsStore.get();
    ASSERT_NO_FATAL_FAILURE(dashgui::OpenDashboard(sim, port, ctx, dlg));
    ASSERT_TRUE(PumpUntil([&] { return port->GetState() == CModemPort::kReady; }));
    page = dlg->m_pCallPage;
    ASSERT_NE(page, nullptr);
    CTabDialog* tabs = dlg->TabDialog();
    Press(tabs->Button(CTabDialog::kBtnCall));
    ASSERT_TRUE(PumpUntil([&] { return !tabs->Sliding() && page->IsShown(); }));
    number = dynamic_cast<wxTextCtrl*>(page->FindWindow(CCallDlg::kNumber));
    display = dynamic_cast<wxStaticText*>(page->FindWindow(CCallDlg::kDisplay));
    list = dynamic_cast<wxListCtrl*>(page->FindWindow(CCallDlg::kList));
    ASSERT_TRUE(number && display && list);
    // The initialisation's commands are done once the port is ready again.
    ASSERT_TRUE(PumpUntil([&] { return port->GetState() == CModemPort::kReady; }));
    PumpUntil([] { return false; }, 300);
    sim.ClearCommands();
  }
  void TearDown() override {
    CCallListCtrl::MenuHook() = nullptr;
    dashgui::CloseDashboard(sim, port, dlg);
    if (smsStore) FreeModemSmsLists();
    smsStore.reset();
    TheTestApp().m_pHistData.reset();
    dashgui::LeaveProgramFolder(root);
  }
  wxWindow* Key(int id) { return page->FindWindow(id); }
  void SelectTab(int index) {
    auto* tab = dynamic_cast<CColorTabCtrl*>(page->FindWindow(CCallDlg::kTabs));
    ASSERT_NE(tab, nullptr);
    tab->SetCurSel(index);
    wxBookCtrlEvent e(wxEVT_NOTEBOOK_PAGE_CHANGED, tab->GetId());
    e.SetEventObject(tab);
    tab->GetEventHandler()->ProcessEvent(e);
  }
  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    for (long i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, column).ToStdString());
    return out;
  }

  platform::ScaledClock fast{10};
  fs::path root;
  modemsim::AtModem sim;
  modemsim::VoiceSim voice;
  std::unique_ptr<CModemPort> port;
  std::unique_ptr<CSmsData> smsStore;  // set before Open(): the message page is built
  CDashboardDlg* dlg = nullptr;
  CCallDlg* page = nullptr;
  wxTextCtrl* number = nullptr;
  wxStaticText* display = nullptr;
  wxListCtrl* list = nullptr;
};

TEST_F(CallPageGui, KeypadLongPressDialToneVolumeAndHangUp) {
  Open();
  Press(Key(1021));
  Press(Key(1033));
  EXPECT_EQ(number->GetValue(), "12");
  EXPECT_EQ(display->GetLabel(), "12");
  // The display's face is one this machine has (a missing one may come
  // out as a symbol font).
  EXPECT_TRUE(wxFontEnumerator::IsValidFacename(display->GetFont().GetFaceName()))
      << display->GetFont().GetFaceName();
  Press(Key(CCallDlg::kBtnErase), 120);  // held: clears
  EXPECT_EQ(number->GetValue(), "");
  Press(Key(1042), 120);  // held on an empty number: '+'
  Press(Key(1042));       // short: '0'
  for (int id : {1035, 1040, 1033}) Press(Key(id));
  EXPECT_EQ(number->GetValue(), "+0492");
  Press(Key(CCallDlg::kBtnErase));
  EXPECT_EQ(number->GetValue(), "+049");
  Press(Key(CCallDlg::kBtnDial));
  ASSERT_TRUE(PumpUntil([&] { return page->Logic().m_blIsInCalling.load() == 1; }));
  auto* slider = dynamic_cast<wxSlider*>(page->FindWindow(CCallDlg::kVolume));
  ASSERT_NE(slider, nullptr);
  EXPECT_TRUE(slider->IsEnabled());
  Press(Key(1036));  // a tone during the call
  ASSERT_TRUE(PumpUntil([&] { return port->GetState() == CModemPort::kReady; }));
  const size_t volumes = voice.Volumes().size();
  slider->SetValue(3);
  Mouse(slider, wxEVT_LEFT_UP);
  ASSERT_TRUE(PumpUntil([&] { return voice.Volumes().size() == volumes + 1; }));
  EXPECT_EQ(voice.Volumes().back(), 3);
  PumpUntil([&] { return port->GetState() == CModemPort::kReady; });
  Press(Key(CCallDlg::kBtnHangUp));
  ASSERT_TRUE(PumpUntil([&] { return page->Logic().m_blIsInCalling.load() == 0; }));
  EXPECT_FALSE(slider->IsEnabled());
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT+CDV+049", "AT+VTS=\"5\";", "AT+CLVL=3", "AT+CHV0"}));
  SelectTab(2);
  ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 1; }));
  EXPECT_EQ(list->GetItemText(0, 1), "+049");
  EXPECT_TRUE(TheTestApp().messages.empty());
}

TEST_F(CallPageGui, ListSortAndContextMenuDelete) {
  CHistData& hist = *TheTestApp().m_pHistData;
  hist.Add(HIST_DIALLED, Entry(u"5552", 46000.2, 30));
  hist.Add(HIST_DIALLED, Entry(u"5551", 46000.1, 90));
  hist.Add(HIST_DIALLED, Entry(u"5553", 46000.3, 10));
  Open();
  SelectTab(2);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"5553", "5552", "5551"}));
  wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
  click.m_col = 3;
  click.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"5553", "5552", "5551"}));  // by duration
  list->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"5551", "5552", "5553"}));
  EXPECT_EQ(Column(3)[0], "00:01:30");
  // Right click without a selection: no menu.
  int menus = 0;
  wxMenu* shown = nullptr;
  CCallListCtrl::MenuHook() = [&](wxMenu& m) {
    ++menus;
    shown = &m;
    // The user picks "Delete" (the fourth item).
    wxCommandEvent pick(wxEVT_MENU, CCallListCtrl::kMenuFirst + 3);
    pick.SetEventObject(&m);
    m.ProcessEvent(pick);
  };
  Mouse(list, wxEVT_RIGHT_DOWN);
  EXPECT_EQ(menus, 0);
  list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  TheTestApp().answer = [](long) { return wxYES; };
  Mouse(list, wxEVT_RIGHT_DOWN);
  EXPECT_EQ(menus, 1);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(Column(1), std::vector<std::string>{"5553"});
  EXPECT_EQ(hist.GetCount(HIST_DIALLED), 1);
  EXPECT_EQ(TheTestApp().messages.size(), 1u);  // the confirmation
}

TEST_F(CallPageGui, PinEntryThreeWrongPinsBlockTheCard) {
  sim.Update([](modemsim::AtModemState& s) { s.pin.state = modemsim::SimPin::kWaitPin; });
  Open();
  CPinStatus& pin = dlg->Logic().Pin();
  pin.m_nPinTries = 3;
  CPinInputDlg pinDlg(dlg, pin, port.get(), g_AtDispatcher);
  std::vector<std::string> tries;
  wxTheApp->CallAfter([&] {
    auto* edit = dynamic_cast<wxTextCtrl*>(pinDlg.FindWindow(CPinInputDlg::kPin));
    ASSERT_NE(edit, nullptr);
    for (const char* p : {"1111", "2222", "3333"}) {
      edit->ChangeValue(p);
      wxCommandEvent submit(wxEVT_BUTTON, 3);
      submit.SetEventObject(pinDlg.FindWindow(3));
      pinDlg.GetEventHandler()->ProcessEvent(submit);
      tries.push_back(pinDlg.FindWindow(CPinInputDlg::kTries)->GetLabel().ToStdString());
    }
  });
  EXPECT_EQ(pinDlg.DoModal(), 1);
  EXPECT_EQ(tries, (std::vector<std::string>{"2", "1", "0"}));
  ASSERT_EQ(TheTestApp().messages.size(), 3u);
  EXPECT_EQ(TheTestApp().messages[0], LangString(293));
  EXPECT_EQ(TheTestApp().messages[2], LangString(312));
  EXPECT_EQ(pin.m_nPinState.load(), CPinStatus::kWaitPuk);
}

TEST_F(CallPageGui, RingRaisesThePopupAnswerConnectsRemoteHangUpRecords) {
  Open();
  voice.Ring("5550123", 400);
  ASSERT_TRUE(PumpUntil([] { return CallPopupWindow() != nullptr; }));
  auto* popup = dynamic_cast<CPopDlg*>(CallPopupWindow());
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return popup->SlideDone(); }));
  EXPECT_EQ(popup->Slot(), 1);
  // "+CLIP" (type 129) follows RING.
  EXPECT_TRUE(PumpUntil([&] { return popup->FindWindow(CPopDlg::kText)->GetLabel() == "+5550123"; }));
  // The user clicks Answer while a modal dialog is open over the main window.
  if (std::system("which xdotool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xdotool is missing";
  }
  wxWindow* answer = popup->FindWindow(CPopDlg::kAnswer);
  const wxPoint at = answer->GetScreenPosition() + wxPoint(answer->GetSize().x / 2, answer->GetSize().y / 2);
  const std::string click =
      "timeout 10 xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1";
  bool modalRan = false;
  wxTheApp->CallAfter([&] {
    CPasswordDlg modal(dlg);
    wxTimer poll;
    int ticks = 0;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      // A port busy with the main window's own queries refuses the answer
      // and the pop-up stays: the user clicks again.
      if (++ticks % 25 == 5 && page->Logic().m_blIsInCalling.load() == 0) {
        EXPECT_EQ(std::system(click.c_str()), 0);
      }
      if (page->Logic().m_blIsInCalling.load() == 1 || ticks > 1500) modal.EndModal(2);
    });
    poll.Start(20);
    modalRan = true;
    modal.DoModal();
  });
  const bool connected = PumpUntil([&] { return modalRan && page->Logic().m_blIsInCalling.load() == 1; }, 20000);
  if (!connected) {
    std::string cmds;
    for (auto& c : sim.Commands()) cmds += c + " | ";
    ADD_FAILURE() << "click at " << at.x << "," << at.y << " popup " << (CallPopupWindow() ? "open" : "gone")
                  << " commands: " << cmds;
  }
  ASSERT_TRUE(connected);
  // The pop-up goes once the window's pending deletions ran.
  EXPECT_TRUE(PumpUntil([] { return CallPopupWindow() == nullptr; }));
  EXPECT_EQ(voice.State(), modemsim::VoiceSim::CallState::Connected);
  PumpUntil([] { return false; }, 100);
  voice.RemoteHangUp();
  ASSERT_TRUE(PumpUntil([&] { return page->Logic().m_blIsInCalling.load() == 0; }));
  ASSERT_TRUE(PumpUntil([] { return TheTestApp().m_pHistData->GetCount(HIST_RECEIVED) == 1; }));
  HistRecord r = TheTestApp().m_pHistData->GetRecord(HIST_RECEIVED, 0);
  EXPECT_EQ(std::u16string(r.m_szNumber), u"+5550123");
  EXPECT_EQ(TheTestApp().m_pHistData->GetCount(HIST_MISSED), 0);
}

TEST_F(CallPageGui, HandsetAnswersTheRingingCallAndHangsItUp) {
  Open();
  voice.Ring("5550123", 400);
  ASSERT_TRUE(PumpUntil([] { return CallPopupWindow() != nullptr; }));
  // The handset's "2" while it rings answers. A port busy with the main
  // window's own queries refuses the answer (the call rings on, its next
  // ring raises the pop-up again): the user presses again.
  bool connected = false;
  for (int press = 0; press < 5 && !connected; ++press) {
    ASSERT_TRUE(PumpUntil([] { return CallPopupWindow() != nullptr; }));
    sim.Inject("HANDSET_NOTIFY: 2");
    connected = PumpUntil([&] { return page->Logic().m_blIsInCalling.load() == 1; }, 3000);
  }
  ASSERT_TRUE(connected);
  EXPECT_EQ(voice.State(), modemsim::VoiceSim::CallState::Connected);
  EXPECT_TRUE(PumpUntil([] { return CallPopupWindow() == nullptr; }));
  // During the call the handset's "2" hangs up (again a busy port refuses).
  bool ended = false;
  for (int press = 0; press < 5 && !ended; ++press) {
    PumpUntil([&] { return port->GetState() == CModemPort::kReady; });
    sim.Inject("HANDSET_NOTIFY: 2");
    ended = PumpUntil([&] { return page->Logic().m_blIsInCalling.load() == 0; }, 3000);
  }
  ASSERT_TRUE(ended);
  EXPECT_TRUE(PumpUntil([&] { return voice.State() == modemsim::VoiceSim::CallState::Idle; }));
  ASSERT_TRUE(PumpUntil([] { return TheTestApp().m_pHistData->GetCount(HIST_RECEIVED) == 1; }));
  EXPECT_EQ(std::u16string(TheTestApp().m_pHistData->GetRecord(HIST_RECEIVED, 0).m_szNumber), u"+5550123");
  EXPECT_EQ(TheTestApp().m_pHistData->GetCount(HIST_MISSED), 0);
}

TEST_F(CallPageGui, UnansweredRingIsAMissedCall) {
  Open();
  voice.Ring("5550999", 400);
  ASSERT_TRUE(PumpUntil([] { return CallPopupWindow() != nullptr; }));
  voice.RemoteHangUp();
  ASSERT_TRUE(PumpUntil([] { return CallPopupWindow() == nullptr; }));
  ASSERT_TRUE(PumpUntil([] { return TheTestApp().m_pHistData->GetCount(HIST_MISSED) == 1; }));
  EXPECT_EQ(TheTestApp().m_pHistData->GetRecord(HIST_MISSED, 0).m_nDuration, 0);
}

TEST_F(CallPageGui, NotActivatedModemActivatesToSuccess) {
  sim.Update([](modemsim::AtModemState& s) { s.hmin = 2; });
  voice.ProgramAfterTones(2, true);
  CActivateDlg::MessageHook() = [](const platform::WString&) { return true; };  // proceed without PIN
  // The activation window opens at start-up; the user picks the first plan
  // and presses Activate, and closes the window once it says so.
  std::string status;
  int phase = 0;
  wxTimer driver;
  driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    CActivateDlg* a = CActivateDlg::Current();
    if (!a) return;
    if (phase == 0) {
      static_cast<wxRadioButton*>(a->FindWindow(CActivateDlg::kPrepaid))->SetValue(true);
      wxCommandEvent press(wxEVT_BUTTON, CActivateDlg::kActivate);
      press.SetEventObject(a->FindWindow(CActivateDlg::kActivate));
      a->GetEventHandler()->ProcessEvent(press);
      phase = 1;
      return;
    }
    status = a->FindWindow(CActivateDlg::kStatus)->GetLabel().ToStdString();
    if (status == "Device Programming successful!" && a->FindWindow(CActivateDlg::kActivate)->IsEnabled()) {
      phase = 2;
      wxCommandEvent close(wxEVT_BUTTON, 2);
      a->GetEventHandler()->ProcessEvent(close);
    }
  });
  driver.Start(20);
  Open();
  ASSERT_TRUE(PumpUntil([&] { return phase == 2 && CActivateDlg::Current() == nullptr; }, 30000));
  driver.Stop();
  CActivateDlg::MessageHook() = nullptr;
  EXPECT_EQ(status, "Device Programming successful!");
  EXPECT_EQ(voice.Tones(), (std::vector<std::string>{"1", "1"}));
  EXPECT_EQ(dlg->Status().m_nHMIN.load(), 0);
  EXPECT_EQ(page->Logic().m_nActivationState.load(), 0);
}

void PressIn(wxWindow* dlg, int id) {
  wxCommandEvent e(wxEVT_BUTTON, id);
  e.SetEventObject(dlg->FindWindow(id));
  dlg->GetEventHandler()->ProcessEvent(e);
}

TEST_F(CallPageGui, CallSettingsForwardingDialsTheCodeAndOkSetsPrivacy) {
  Open();
  voice.SetPrivacy(1);
  std::vector<platform::WString> messages;
  CallSettingActions actions;
  actions.dial = [&](const platform::WString& code) { page->Logic().DialNumber(code); };
  actions.inCall = [&] { return page->Logic().m_blIsInCalling.load() != 0; };
  actions.message = [&](const platform::WString& t) { messages.push_back(t); };
  // The forward-number dialog: "a number" chosen and typed, then OK.
  std::string typed = "5550001";
  actions.runModal = [&](CBaseDialog& d) {
    EXPECT_TRUE(d.CreateFromTemplate());
    static_cast<wxRadioButton*>(d.FindWindow(CForwardNumberDlg::kWithNumber))->SetValue(true);
    static_cast<wxTextCtrl*>(d.FindWindow(CForwardNumberDlg::kNumber))->ChangeValue(typed);
    PressIn(&d, 1);
    return static_cast<CForwardNumberDlg&>(d).m_nState >= 0 ? 1 : 2;
  };
  {
    CCallSettingDlg settings(dlg, port.get(), g_AtDispatcher, actions);
    ASSERT_TRUE(settings.CreateFromTemplate());
    EXPECT_TRUE(static_cast<wxRadioButton*>(settings.FindWindow(CCallSettingDlg::kPrivacyOn))->GetValue());
    // An empty number in the "on" mode is refused and nothing is dialled.
    typed.clear();
    PressIn(&settings, 1268);
    EXPECT_EQ(messages, std::vector<platform::WString>{u"Please input the number!"});
    typed = "5550001";
    PressIn(&settings, 1268);
  }
  ASSERT_TRUE(PumpUntil([&] { return page->Logic().m_blIsInCalling.load() == 1; }));
  Press(Key(CCallDlg::kBtnHangUp));
  ASSERT_TRUE(PumpUntil([&] { return page->Logic().m_blIsInCalling.load() == 0; }));
  {
    CCallSettingDlg settings(dlg, port.get(), g_AtDispatcher, actions);
    ASSERT_TRUE(settings.CreateFromTemplate());
    static_cast<wxRadioButton*>(settings.FindWindow(CCallSettingDlg::kPrivacyOff))->SetValue(true);
    wxCommandEvent r(wxEVT_RADIOBUTTON, CCallSettingDlg::kPrivacyOff);
    settings.GetEventHandler()->ProcessEvent(r);
    PressIn(&settings, 1);
  }
  EXPECT_EQ(voice.Privacy(), 0);
  EXPECT_EQ(sim.Commands(), (std::vector<std::string>{"AT$HVPRIV?", "AT+CDV*725550001", "AT+CHV0", "AT$HVPRIV?",
                                                      "AT$HVPRIV=0"}));
  EXPECT_EQ(TheTestApp().m_pHistData->GetCount(HIST_DIALLED), 0);  // feature codes are not recorded
}

TEST_F(CallPageGui, CallLogFollowsTheHistoryWhileOpen) {
  CHistData& hist = *TheTestApp().m_pHistData;
  hist.Add(HIST_DIALLED, Entry(u"5551", 46000.1, 90));
  hist.Add(HIST_DIALLED, Entry(u"5552", 46000.2, 30));
  Open();
  CCallLogDlg::Actions a;
  a.confirm = [](const platform::WString&) { return true; };
  CCallLogDlg log(dlg, &hist, a);
  ASSERT_TRUE(log.CreateFromTemplate());
  auto* logList = dynamic_cast<wxListCtrl*>(log.FindWindow(CCallLogDlg::kList));
  auto* tab = dynamic_cast<CColorTabCtrl*>(log.FindWindow(CCallLogDlg::kTabs));
  tab->SetCurSel(2);
  wxBookCtrlEvent e(wxEVT_NOTEBOOK_PAGE_CHANGED, tab->GetId());
  e.SetEventObject(tab);
  tab->GetEventHandler()->ProcessEvent(e);
  ASSERT_EQ(logList->GetItemCount(), 2);
  // A call is recorded while the dialog is open: its rows follow the store.
  hist.Add(HIST_DIALLED, Entry(u"5553", 46000.3, 10));
  page->ListChanged(HIST_DIALLED);
  ASSERT_EQ(logList->GetItemCount(), 3);
  EXPECT_EQ(logList->GetItemText(0, 1), "5553");
  // Deleting the row that shows "5552" deletes "5552".
  logList->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  PressIn(&log, CCallLogDlg::kCmdDelete);
  ASSERT_EQ(hist.GetCount(HIST_DIALLED), 2);
  EXPECT_EQ(std::u16string(hist.GetRecord(HIST_DIALLED, 0).m_szNumber), u"5553");
  EXPECT_EQ(std::u16string(hist.GetRecord(HIST_DIALLED, 1).m_szNumber), u"5551");
}

TEST_F(CallPageGui, MessagePageNumberEntryDialsAVoiceMessage) {
  CreateModemSmsLists();
  smsStore = std::make_unique<CSmsData>((root / "SmsData.dat").string());
  smsStore->Open();
  Open();
  CSmsDlg* sms = dlg->m_pSmsPage;
  ASSERT_NE(sms, nullptr);
  // Once the message page's own reads of the modem are over.
  PumpUntil([&] {
    return port->GetState() == CModemPort::kReady && !(sms->Exchanges() && sms->Exchanges()->Busy());
  });
  PumpUntil([] { return false; }, 300);
  sim.ClearCommands();
  // The number entry opens modally; the user types a number with a stray
  // letter (cut with a beep) and presses OK.
  std::string shown;
  int beeps = -1;
  wxTimer driver;
  driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* entry = dynamic_cast<CDialNumberDlg*>(w);
      if (!entry || !entry->IsShown() || beeps >= 0) continue;
      auto* edit = dynamic_cast<wxTextCtrl*>(entry->FindWindow(CDialNumberDlg::kNumber));
      ASSERT_NE(edit, nullptr);
      edit->SetValue("+447900123456x9");
      shown = edit->GetValue().ToStdString();
      beeps = entry->BeepCount();
      PressIn(entry, CDialNumberDlg::kOk);
    }
  });
  driver.Start(50);
  sms->OnListCommand(CSmsDlg::kBtnDial);
  driver.Stop();
  EXPECT_EQ(shown, "+447900123456");
  EXPECT_EQ(beeps, 1);
  // The call page dials "*" and the last ten characters.
  ASSERT_TRUE(PumpUntil([&] { return page->Logic().m_blIsInCalling.load() == 1; }));
  EXPECT_TRUE(page->IsShown());
  ASSERT_FALSE(sim.Commands().empty());
  EXPECT_EQ(sim.Commands().front(), "AT+CDV*7900123456");
  PumpUntil([&] { return port->GetState() == CModemPort::kReady; });
  Press(Key(CCallDlg::kBtnHangUp));
  ASSERT_TRUE(PumpUntil([&] { return page->Logic().m_blIsInCalling.load() == 0; }));
}

// The message notice: the buttons of its kind and none of the call's; view
// reaches the message page, voice mail dials the voice-mail number or says
// there is no voice mail; a call pop-up slides in above it.
TEST_F(CallPageGui, NoticePopupButtonsByKindViewAndVoiceMail) {
  CreateModemSmsLists();
  smsStore = std::make_unique<CSmsData>((root / "SmsData.dat").string());
  smsStore->Open();
  Open();
  CSmsDlg* sms = dlg->m_pSmsPage;
  ASSERT_NE(sms, nullptr);
  CSmsReceiver* rx = dlg->Logic().Receiver();
  ASSERT_NE(rx, nullptr);
  PumpUntil([&] {
    return port->GetState() == CModemPort::kReady && !(sms->Exchanges() && sms->Exchanges()->Busy());
  });
  Messages_nAlertWindow = 1;
  auto buttons = [] {
    std::vector<int> shown;
    for (int id : {CPopDlg::kAnswer, CPopDlg::kHangUp, CPopDlg::kMute, CPopDlg::kView, CPopDlg::kVoiceMail,
                   CPopDlg::kClose})
      if (wxWindow* w = MessageNoticeWindow()->FindWindow(id); w && w->IsShown()) shown.push_back(id);
    return shown;
  };
  auto notice = [&](int kind, const char16_t* number) {
    rx->m_nPopupKind = kind;
    ShowPopup(dlg, 1, number);
    dlg->Logic().KillWindowTimer(4);  // the notice's own closing (on the fast clock)
    return MessageNoticeWindow() != nullptr;
  };
  // A message: view and close. View with no newest message in the inbox
  // ends in the page's message 323, and the notice goes.
  ASSERT_TRUE(notice(kPopupSms, u"+4477"));
  EXPECT_EQ(buttons(), (std::vector<int>{CPopDlg::kView, CPopDlg::kClose}));
  // A call arriving now slides in above the notice.
  ASSERT_EQ(CallPopupWindow(), nullptr);
  voice.Ring("5550123", 400);
  ASSERT_TRUE(PumpUntil([] { return CallPopupWindow() != nullptr; }));
  EXPECT_EQ(static_cast<CPopDlg*>(CallPopupWindow())->Slot(), 2);
  voice.RemoteHangUp();
  ASSERT_TRUE(PumpUntil([] { return CallPopupWindow() == nullptr; }));
  PressIn(MessageNoticeWindow(), CPopDlg::kView);
  ASSERT_TRUE(PumpUntil([] { return !TheTestApp().messages.empty(); }));
  EXPECT_EQ(TheTestApp().messages.back(), LangString(323));
  EXPECT_TRUE(PumpUntil([] { return MessageNoticeWindow() == nullptr; }));
  // Voice mail: voice mail and close. No voice mail counted: a message.
  TheTestApp().messages.clear();
  sms->m_strVoiceMailCount = u"0";
  ASSERT_TRUE(notice(kPopupVoiceMail, u""));
  EXPECT_EQ(buttons(), (std::vector<int>{CPopDlg::kVoiceMail, CPopDlg::kClose}));
  PressIn(MessageNoticeWindow(), CPopDlg::kVoiceMail);
  EXPECT_EQ(TheTestApp().messages, std::vector<platform::WString>{u"No Voice mail!"});
  EXPECT_TRUE(PumpUntil([] { return MessageNoticeWindow() == nullptr; }));
  // Voice mail counted, no number set: message 199; with a number, the
  // call page dials it.
  TheTestApp().messages.clear();
  sms->m_strVoiceMailCount = u"2";
  Messages_szVoiceMailNumber[0] = 0;
  ASSERT_TRUE(notice(kPopupVoiceMail, u""));
  PressIn(MessageNoticeWindow(), CPopDlg::kVoiceMail);
  EXPECT_EQ(TheTestApp().messages, std::vector<platform::WString>{LangString(199)});
  ASSERT_TRUE(PumpUntil([] { return MessageNoticeWindow() == nullptr; }));
  // (A port busy with the main window's own queries is not ready: the user
  // presses again.)
  // (Each dialog reads the settings file again when it opens.)
  std::copy_n(u"5550199", 8, Messages_szVoiceMailNumber);
  ASSERT_EQ(SaveSettings(), 0);
  bool dialled = false;
  for (int press = 0; press < 5 && !dialled; ++press) {
    ASSERT_TRUE(notice(kPopupVoiceMail, u""));
    PumpUntil([&] { return port->GetState() == CModemPort::kReady; });
    sim.ClearCommands();
    PressIn(MessageNoticeWindow(), CPopDlg::kVoiceMail);
    dialled = PumpUntil([&] { return page->Logic().m_blIsInCalling.load() == 1; }, 3000);
    PumpUntil([] { return MessageNoticeWindow() == nullptr; });
  }
  Messages_szVoiceMailNumber[0] = 0;
  SaveSettings();
  std::string cmds;
  for (auto& c : sim.Commands()) cmds += c + " | ";
  ASSERT_TRUE(dialled) << cmds;
  ASSERT_FALSE(sim.Commands().empty());
  EXPECT_EQ(sim.Commands().front(), "AT+CDV5550199");
  PumpUntil([&] { return port->GetState() == CModemPort::kReady; });
  Press(Key(CCallDlg::kBtnHangUp));
  ASSERT_TRUE(PumpUntil([&] { return page->Logic().m_blIsInCalling.load() == 0; }));
}

// The options page's call-settings command opens the call settings over
// the main window.
TEST_F(CallPageGui, OptionsCallSettingsCommandOpensTheDialog) {
  Open();
  bool shown = false;
  wxTimer driver;
  driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    for (wxWindow* w : wxTopLevelWindows) {
      auto* settings = dynamic_cast<CCallSettingDlg*>(w);
      if (!settings || !settings->IsShown() || shown) continue;
      shown = true;
      PressIn(settings, 2);
    }
  });
  driver.Start(50);
  RunCallSettingDialog(dlg);
  driver.Stop();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(TheTestApp().messages.empty());
}

}  // namespace
