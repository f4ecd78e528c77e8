// Call part's page and dialogs of the main window: the call page joins the
// tab container with the application's call history and phonebook and
// places its calls over the main window's port; the PIN entry runs over
// the main window's PIN state. The main window's part of the call control
// (provisioning state, incoming-call flags, indicators, password prompt)
// is CMainCallHost.

#include <wx/app.h>
#include <wx/timer.h>

#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

#include "calls/windows/ActivateDlg.h"
#include "calls/windows/CallDlg.h"
#include "calls/windows/CallLogDlg.h"
#include "calls/windows/CallSettingDlgs.h"
#include "calls/windows/PinDlgs.h"
#include "calls/windows/PopDlg.h"
#include "core/app/DashboardApp.h"
#include "core/app/steps/SceneTimers.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "core/mainwindow/StatusIndicators.h"
#include "core/settings/Settings.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/PageSteps.h"
#include "core/windows/PasswordDlg.h"
#include "core/windows/SmallDialogs.h"
#include "core/windows/TabDialog.h"
#include "core/windows/TabedDialog.h"
#include "ui/HoverButton.h"
#include "messages/SmsReceiver.h"
#include "core/settings/LanguageResources.h"

namespace {

// Carries the call page's requests to the main window. It holds a plain pointer, so the main
// window must outlive it; the page itself keeps the host alive through the shared pointer set in
// CreateCallPage.
class CMainCallHost : public ICallPageHost {
 public:
  explicit CMainCallHost(CDashboardDlg* main) : m_pMain(main) {}
  int ProvisioningState() override { return m_pMain->Status().m_nHMIN.load(); }
  bool NetConnected() override { return g_bNetConnected.load() != 0; }
  bool AppLocked() override { return g_bAppLocked; }
  bool AskPassword() override {
    CPasswordDlg dlg(m_pMain);
    dlg.m_bShowNotice = 1;
    // Only the result 1 unlocks. Any other way out of the dialog leaves g_bAppLocked as it was and
    // tells the caller no.
    if (dlg.DoModal() != 1) return false;
    g_bAppLocked = false;
    return true;
  }
  void ClearIncomingCallFlags() override {
    m_pMain->Logic().m_bIncomingCall = 0;
    m_pMain->Logic().m_bCallPopupShown = 0;
  }
  void BringToFront() override { m_pMain->BringToFront(); }
  void MissedCallIndicator(bool on) override { m_pMain->OnStatusUpdate(indicators::kMissedCall, on ? 1 : 0); }
  void CallAnswered() override { m_pMain->SelectPage(IMainWindowView::Page::Call); }
  void CloseCallPopup() override { m_pMain->CloseCallPopup(); }
  void ShowNoticeAfterCall() override {
    // A message notice is brought up after the call only when the receiver exists and has marked
    // one as pending.
    CSmsReceiver* rx = m_pMain->Logic().Receiver();
    if (rx && rx->m_bFlashPending) m_pMain->ShowPendingSms();
  }

 private:
  CDashboardDlg* m_pMain;
};

// Gives null when the top-level window above w is not the main window, so callers have to test the
// result.
CDashboardDlg* MainOf(wxWindow* w) { return dynamic_cast<CDashboardDlg*>(wxGetTopLevelParent(w)); }

// The main window's part of the activation.
class CMainActivationHost : public IActivationHost {
 public:
  explicit CMainActivationHost(CDashboardDlg* main) : m_pMain(main) {}
  bool NetConnected() override { return g_bNetConnected.load() != 0; }
  int ProvisioningState() override { return m_pMain->Status().m_nHMIN.load(); }
  void SetProvisioningState(int state) override { m_pMain->Status().m_nHMIN = state; }
  void SetActivationState(int state) override {
    // The activation state lives in the call page's logic, where CallPageProgrammingResult later
    // looks for 7. Without a call page the new state is dropped.
    if (m_pMain->m_pCallPage) m_pMain->m_pCallPage->Logic().m_nActivationState = state;
  }
  void RecheckProvisioning() override {
    m_pMain->Logic().OnRecheckMin();
    m_pMain->UpdateOptionsCommands();
  }

 private:
  CDashboardDlg* m_pMain;
};

using scene::After;
using scene::When;

// Shows `dlg` modeless, takes its picture once it is drawn and destroys it
// (with `cleanup` after). A dialog that cannot be made gives no picture.
void ShootDialog(CBaseDialog* dlg, std::function<void(wxWindow*)> shot, std::function<void()> cleanup = {}) {
  // The dialog must come from new, because it is still in use after this function returns and is
  // disposed of with Destroy. On failure shot still runs, with null, so that the scene gets its
  // answer.
  if (!dlg->CreateFromTemplate()) {
    dlg->Destroy();
    if (cleanup) cleanup();
    return shot(nullptr);
  }
  dlg->Show();
  // The callback runs after this function has returned, so it holds copies. The picture comes
  // before Destroy because it needs the living window, and cleanup comes last because it may free
  // what the dialog uses.
  After(700, [dlg, shot, cleanup] {
    shot(dlg);
    dlg->Destroy();
    if (cleanup) cleanup();
  });
}

// The call-settings dialogs' outside actions for a picture: nothing is
// dialled, no message shown.
CallSettingActions QuietActions() {
  CallSettingActions a;
  a.dial = [](const platform::WString&) {};
  a.dialVoiceMessage = [](const platform::WString&) {};
  a.inCall = [] { return false; };
  a.message = [](const platform::WString&) {};
  // Answers 2 without showing the dialog, which differs from the 1 that the password checks in
  // this file take as acceptance.
  a.runModal = [](CBaseDialog&) { return 2; };
  return a;
}

platform::WString CallPopupTitle() { return UiEnv().AddTitlePrefix(UiEnv().String(25438)); }

// A pop-up of `type` in `slot` with the caller's text, pictured once it
// has slid in, then closed.
void ShootPopup(int type, int slot, const platform::WString& title, const platform::WString& text,
                std::function<void(wxWindow*)> shot) {
  auto* popup = new CPopDlg(type);
  if (!popup->CreatePopup(slot)) {
    popup->Destroy();
    return shot(nullptr);
  }
  popup->SetTitle(ToWx(title));
  popup->SetText(text);
  popup->ShowButtons(type == CPopDlg::kTypeCall, kPopupSms);
  popup->Show();
  // The picture waits for the end of the slide and then another 300 ms, so the pop-up is not
  // caught half-way. DestroyPopup follows the picture, since shot needs the window.
  When([popup] { return popup->SlideDone(); }, 10000, [popup, shot] {
    After(300, [popup, shot] {
      shot(popup);
      popup->DestroyPopup();
    });
  });
}

// The call part's pictures for --screenshots: the page, the pop-up in both
// slots, the PIN dialogs, the activation window, the call log, the call
// settings with the dialogs they open, and the number entry.
void AddCallScenes() {
  auto add = [](const char* name, std::function<void(CDashboardDlg&, std::function<void(wxWindow*)>)> run) {
    CDashboardDlg::AddScreenshotScene({name, std::move(run)});
  };
  add("calls-page", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    CCallDlg* page = main.m_pCallPage;
    if (!page || !main.TabDialog()) return shot(nullptr);
    // Goes the way of a click on the call tab. The page then slides in, so the wait below asks
    // both that the sliding has ended and that the page is shown before the whole main window is
    // pictured.
    main.TabDialog()->OnCommand(0, main.TabDialog()->Button(CTabDialog::kBtnCall));
    When([&main, page] { return !main.TabDialog()->Sliding() && page->IsShown(); }, 5000,
         [&main, shot] { After(500, [&main, shot] { shot(&main); }); });
  });
  add("calls-popup-1", [](CDashboardDlg&, std::function<void(wxWindow*)> shot) {
    ShootPopup(CPopDlg::kTypeCall, 1, CallPopupTitle(), u"Ann Lee\n+4479000123", shot);
  });
  add("calls-popup-2", [](CDashboardDlg&, std::function<void(wxWindow*)> shot) {
    ShootPopup(CPopDlg::kTypeCall, 2, CallPopupTitle(), u"+4479000456", shot);
  });
  add("calls-notice", [](CDashboardDlg&, std::function<void(wxWindow*)> shot) {
    // The notice text is built by the formatter from a sample number and name, so the picture
    // shows its real layout without a received message.
    const SmsNoticeText t = FormatSmsNotice(kPopupSms, 0, std::string(), u"+4479000123", u"Ann Lee",
                                            [](int id) { return LangString(static_cast<uint32_t>(id)); });
    ShootPopup(CPopDlg::kTypeNotice, 1, t.title, t.text, shot);
  });
  add("calls-pin-input", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    ShootDialog(new CPinInputDlg(&main, main.Logic().Pin(), main.m_pPort, g_AtDispatcher), shot);
  });
  add("calls-pin-change", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    ShootDialog(new CPinChangeDlg(&main, 0, main.Logic().Pin(), main.m_pPort, g_AtDispatcher), shot);
  });
  add("calls-pin-unblock", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    ShootDialog(new CPinChangeDlg(&main, 1, main.Logic().Pin(), main.m_pPort, g_AtDispatcher), shot);
  });
  add("calls-pin-lock", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    ShootDialog(new CPinLockDlg(&main, 0, main.Logic().Pin(), main.m_pPort, g_AtDispatcher), shot);
  });
  add("calls-activation", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    // With an activation dialog already current, no second one is made and the scene gives no
    // picture.
    if (CActivateDlg::Current()) return shot(nullptr);
    // On the heap, because the dialog is still open when this lambda returns and a local host
    // would be gone by then.
    auto* host = new CMainActivationHost(&main);
    // The dialog refers to the host, and Destroy may put off the dialog's actual deletion.
    // Deleting the host through CallAfter moves that to a later pass of the event loop instead of
    // pulling it away at once.
    ShootDialog(new CActivateDlg(&main, main.m_pPort, g_AtDispatcher, *host, g_strAppDir + "/Call.log"), shot,
                [host] { wxTheApp->CallAfter([host] { delete host; }); });
  });
  add("calls-log", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    auto* app = dynamic_cast<CDashboardApp*>(wxTheApp);
    // The history store is missing when Main_nCall is 0, as LoadDataStores then does not make it.
    if (!app || !app->GetHistData()) return shot(nullptr);
    CCallLogDlg::Actions a;
    a.portReady = [] { return false; };
    // One empty function is stored in three actions, so buttons in the pictured log do nothing.
    a.dial = a.composeMessage = a.saveNumber = [](const platform::WString&) {};
    a.nameOf = [](platform::WStringView) { return platform::WString(); };
    a.confirm = [](const platform::WString&) { return false; };
    a.message = [](int) {};
    ShootDialog(new CCallLogDlg(&main, app->GetHistData(), std::move(a)), shot);
  });
  add("calls-settings", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    if (!main.m_pPort) return shot(nullptr);
    // The port may still be starting when the scene is run, so the dialog is built only in the
    // callback that waits for kReady. The null test above comes first because the condition reads
    // through m_pPort.
    When([&main] { return main.m_pPort->GetState() == CModemPort::kReady; }, 15000, [&main, shot] {
      ShootDialog(new CCallSettingDlg(&main, main.m_pPort, g_AtDispatcher, QuietActions()), shot);
    });
  });
  add("calls-forward-number", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    ShootDialog(new CForwardNumberDlg(0, &main, [](const platform::WString&) {}), shot);
  });
  add("calls-forward-codes", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    ShootDialog(new CCallForwardDlg(&main), shot);
  });
  add("calls-waiting-codes", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    ShootDialog(new CCallWaitingDlg(&main), shot);
  });
  add("calls-dial-number", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    ShootDialog(new CDialNumberDlg(&main, QuietActions()), shot);
  });
}

}  // namespace

// Makes the call page, or a placeholder when the main window, its port or the call history is
// missing. *typed is set only for a real page and is null otherwise, which is why the CallPage
// functions below accept a null page.
CTabedDialog* CreateCallPage(wxWindow* container, CCallDlg** typed) {
  *typed = nullptr;
  CDashboardDlg* main = MainOf(container);
  auto* app = dynamic_cast<CDashboardApp*>(wxTheApp);
  if (!main || !main->m_pPort || !app || !app->GetHistData()) return new CPlaceholderPage(CCallDlg::kTemplate, container, u"Calls");
  // The initialiser of a static local runs once, so the scenes are added with the first real page
  // and not again if another page is made. The comma expression only supplies the value true.
  static const bool scenes = (AddCallScenes(), true);
  (void)scenes;
  auto host = std::make_shared<CMainCallHost>(main);
  CCallDlg::Context ctx;
  ctx.port = main->m_pPort;
  ctx.dispatcher = &g_AtDispatcher;
  ctx.hist = app->GetHistData();
  ctx.pb = main->m_pPbData;
  ctx.host = host.get();
  // ctx.host is a plain pointer; this shared copy is what keeps the host alive after the local
  // variable goes out of scope.
  ctx.ownedHost = host;
  ctx.logPath = g_strAppDir + "/Call.log";
  ctx.openIdentity = [main](int mode) {
    CIdentityDlg dlg(main, mode);
    dlg.DoModal();
  };
  ctx.saveNumber = [main](const platform::WString& number) { RunPbSaveNumberDialog(main, number); };
  auto* page = new CCallDlg(container, std::move(ctx));
  *typed = page;
  return page;
}

// No page counts as no call.
bool CallPageInCall(CCallDlg* page) { return page && page->Logic().m_blIsInCalling.load() != 0; }

void CallPageDisableControls(CCallDlg* page) {
  if (!page) return;
  for (int id : {CCallDlg::kCmdLog, CCallDlg::kCmdMessage, CCallDlg::kBtnContacts})
    if (wxWindow* w = page->FindWindow(id)) w->Disable();
}

void CallPageHideCallButtons(CCallDlg* page) {
  if (page) page->ShowCallButtons(false);
}

void CallPageSetCallerNumber(CCallDlg* page, const platform::WString& number) {
  if (page) page->Logic().SetCallerNumber(number);
}

// Posting through the page itself ties the message to the page: if the page is destroyed first,
// its pending call goes with it and the captured pointer is not used.
void CallPageShowText(CCallDlg* page, const platform::WString& text) {
  // A copy of the network's text, shown once the handler has returned.
  if (page) page->CallAfter([page, text] { page->MessageBoxText(text); });
}

// An activation call has its own session, so the hang-up is reported there when that session is in
// a call, and the page's call state is reset as well. The two are independent: either may be
// missing.
void CallPageCallEnded(CCallDlg* page) {
  if (CActivateDlg* dlg = CActivateDlg::Current(); dlg && dlg->Session().m_bInCall)
    dlg->Session().OnRemoteHangup();
  if (page) page->Logic().SetCallState(0);
}

void CallPageHangUp(CCallDlg* page) {
  if (page) page->Logic().HangUp();
}

void CallPageAnswer(CCallDlg* page) {
  if (page) page->Logic().Answer();
}

void CallPageRefreshList(CCallDlg* page) {
  if (page) page->RefreshCallList();
}

void CallPageDial(CCallDlg* page, const platform::WString& number) {
  if (page) page->Logic().DialNumber(number);
}

void CallPageProgrammingResult(CCallDlg* page, bool success) {
  // Read once before anything changes, since the next step overwrites the page's state and the
  // later test for 7 needs the old value. From state 7, success gives 1 to both page and session;
  // failure gives the page -1 and the session 0.
  const int state = page ? page->Logic().m_nActivationState.load() : 0;
  if (page && state == 7) page->Logic().m_nActivationState = success ? 1 : -1;
  CActivateDlg* dlg = CActivateDlg::Current();
  // With a page, the session hears of the result only if the state was 7. Without a page there is
  // no state to ask, so being in a call is enough.
  if (dlg && dlg->Session().m_bInCall && (!page || state == 7)) dlg->Session().OnProgramResult(success ? 1 : 0);
}

void RunActivationDialog(wxWindow* mainWindow) {
  CDashboardDlg* main = MainOf(mainWindow);
  // Only one activation dialog may be current; a second request is ignored.
  if (!main || CActivateDlg::Current()) return;
  // Declared before the dialog so that it is destroyed after it, as the dialog refers to the host.
  CMainActivationHost host(main);
  CActivateDlg dlg(main, main->m_pPort, g_AtDispatcher, host, g_strAppDir + "/Call.log");
  dlg.DoModal();
}

namespace {
// The actions capture the main window as a plain pointer. Both users run their dialog modally from
// the stack, so the actions do not outlive that call. message and runModal keep whatever
// CallSettingActions gives them by default.
CallSettingActions MainActions(CDashboardDlg* main) {
  CallSettingActions a;
  a.dial = [main](const platform::WString& code) {
    if (main->TabDialog()) main->TabDialog()->OnDialRequest(code);
  };
  a.dialVoiceMessage = [main](const platform::WString& number) {
    // The tests run in order: the call page must be selected, by its title, before the number is
    // dialled with the service. If selecting fails or there is no call page, nothing is dialled.
    if (main->TabDialog() && main->TabDialog()->SelectCallPage(u"  Voice SMS") && main->m_pCallPage)
      main->m_pCallPage->Logic().DialWithService(number, 1);
  };
  a.inCall = [main] { return CallPageInCall(main->m_pCallPage); };
  return a;
}
}  // namespace

void RunCallSettingsDialog(wxWindow* mainWindow) {
  CDashboardDlg* main = MainOf(mainWindow);
  if (!main) return;
  // A locked application asks for the password first, and any result but 1 ends the request. The
  // unlocking is global and lasts after the settings dialog has closed.
  if (g_bAppLocked) {
    CPasswordDlg pw(main);
    pw.m_bShowNotice = 1;
    if (pw.DoModal() != 1) return;
    g_bAppLocked = false;
  }
  CCallSettingDlg dlg(main, main->m_pPort, g_AtDispatcher, MainActions(main));
  dlg.DoModal();
}

void RunDialNumberDialog(wxWindow* mainWindow) {
  CDashboardDlg* main = MainOf(mainWindow);
  if (!main) return;
  CDialNumberDlg dlg(main, MainActions(main));
  dlg.DoModal();
}

void RunPinInputDialog(wxWindow* parent, CPinStatus& pin) {
  CDashboardDlg* main = MainOf(parent);
  // A parent outside the main window is allowed: the dialog then gets a null port, while the PIN
  // state still comes from the caller.
  CPinInputDlg dlg(parent, pin, main ? main->m_pPort : nullptr, g_AtDispatcher);
  dlg.DoModal();
}

namespace {
// The pop-up last made by ShowCallPopupWindow; those made for pictures are not entered here. It is
// cleared when the window is destroyed, so a set pointer does not mean an open pop-up and IsOpen
// has to be asked too.
CPopDlg* g_pCallPopup = nullptr;
}  // namespace

void ShowCallPopupWindow(wxWindow* mainWindow) {
  CDashboardDlg* main = MainOf(mainWindow);
  if (!main) return;
  CCallDlg* page = main->m_pCallPage;
  // Reads the number afresh at each use, so a repeated ring shows the present caller. For a known
  // contact the name goes on a line above, as "Ann Lee" over "+4479000123"; an unknown number
  // stands alone, and without a page the text is empty.
  auto callerText = [page] {
    platform::WString text = page ? page->Logic().m_strCallNumber : platform::WString();
    if (page) {
      const platform::WString name = page->ContactName(text);
      if (!name.empty()) text = name + u"\n" + text;
    }
    return text;
  };
  // A late "+CLIP" of the call just answered announces nobody new.
  if (page && page->Logic().IsConnectedParty(page->Logic().m_strCallNumber)) return;
  // Every ring repeats RING and "+CLIP": an open pop-up keeps its place and
  // its buttons (a click on it is not lost) and shows the caller.
  if (g_pCallPopup && g_pCallPopup->IsOpen()) {
    g_pCallPopup->SetText(callerText());
    return;
  }
  auto* popup = new CPopDlg(260);
  g_pCallPopup = popup;
  popup->Bind(wxEVT_DESTROY, [popup](wxWindowDestroyEvent& e) {
    // Destroy events of child windows travel up to this handler too, hence the test of the event's
    // object. The second test keeps an old pop-up that is destroyed late from clearing the pointer
    // to a newer one.
    if (e.GetEventObject() == popup && g_pCallPopup == popup) g_pCallPopup = nullptr;
    e.Skip();
  });
  // No ring during a call (a waiting call).
  popup->m_callInProgress = [page] { return CallPageInCall(page); };
  // The window timer for the pop-up is stopped before the answer is passed on. False tells the
  // pop-up that there was no page to answer the call.
  popup->m_onAnswer = [main, page] {
    if (!page) return false;
    main->Logic().KillWindowTimer(CMainWindowLogic::kTimerCallPopup);
    return page->Logic().PopupAnswer();
  };
  popup->m_onHangUp = [main, page] {
    if (!page) return false;
    main->Logic().KillWindowTimer(CMainWindowLogic::kTimerCallPopup);
    return page->Logic().PopupHangUp();
  };
  // Above the message notice when that one holds the bottom place.
  auto* notice = dynamic_cast<CPopDlg*>(MessageNoticeWindow());
  // With an open notice in place 1 the call pop-up takes place 2. With no notice, a closed one, or
  // one already in place 2, it takes place 1.
  const int slot = notice && notice->IsOpen() && notice->Slot() == 1 ? 2 : 1;
  if (!popup->CreatePopup(slot)) return;
  popup->SetTitle(ToWx(UiEnv().AddTitlePrefix(UiEnv().String(25438))));
  popup->SetText(callerText());
  popup->ShowButtons(true);
  popup->Show();
}

wxWindow* CallPopupWindow() { return g_pCallPopup; }

// False when there is no pop-up. The pointer is not cleared here but by the destroy handler bound
// in ShowCallPopupWindow.
bool CloseCallPopup(wxWindow*) { return g_pCallPopup && g_pCallPopup->DestroyPopup(); }
