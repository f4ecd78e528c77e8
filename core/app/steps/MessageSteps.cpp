// Message part's page and notice of the main window: the message page joins
// the tab container with the application's message store and phonebook, and
// reads the modem's storages over the main window's port; the main window's
// message notice (WM_USER+302) is filled here.

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include "core/atchannel/AtDispatcher.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "calls/PinStatus.h"
#include "calls/windows/PopDlg.h"
#include "core/app/DashboardApp.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/PageSteps.h"
#include "core/windows/PasswordDlg.h"
#include "core/atchannel/ModemPort.h"
#include "ui/UiEnvironment.h"
#include "core/windows/TabDialog.h"
#include "core/windows/TabedDialog.h"
#include "ui/HoverButton.h"
#include "messages/ModemSmsLists.h"
#include "messages/SmsParsing.h"
#include "messages/SmsReceiver.h"
#include "messages/SmsPageExchanges.h"
#include "messages/windows/NewSmsDlg.h"
#include "messages/windows/SmsCopyDlg.h"
#include "messages/windows/SmsDlg.h"
#include "messages/windows/SmsEditDlg.h"
#include "messages/windows/SmsProgressWnd.h"
#include "messages/windows/SmsReadDlg.h"
#include "messages/windows/SmsSettingDlg.h"
#include "phonebook/PbData.h"
#include "platform/files/OleDate.h"
#include "ui/SkinDraw.h"

namespace {

constexpr int kTimerSmsPopup = 4;
constexpr int kIndicatorVoiceMail = 16;

platform::WString NameOf(CDashboardDlg* main, const platform::WString& number) {
  if (!main->m_pPbData || number.empty()) return {};
  char16_t name[34] = {};
  if (!main->m_pPbData->GetNameByNumber(number, name, std::size(name))) return {};
  return name;
}

// The message notice: the sliding pop-up of type 261, made again for
// every notice (the main window's m_pSmsPopup).
CPopDlg* g_pSmsPopup = nullptr;

void DestroyNotice() {
  CPopDlg* popup = g_pSmsPopup;
  g_pSmsPopup = nullptr;
  if (popup && !popup->DestroyPopup()) popup->Destroy();
}

// The notice's view button: past the password lock, the main window comes
// forward and the message page opens the newest inbox message (WM_USER+6
// with 1, handed on as WM_USER+14).
void ViewNoticedMessage(CDashboardDlg* main) {
  if (g_bAppLocked) {
    CPasswordDlg password(main);
    password.m_bShowNotice = 1;
    if (password.DoModal() != 1) return;
    g_bAppLocked = false;
  }
  main->BringToFront();
  if (CSmsDlg* page = main->m_pSmsPage) page->CallAfter([page] { page->OnOpenNewest(); });
}

// The notice's voice-mail button: no voice mail when the page counts none;
// otherwise, on a ready port, the voice-mail number is dialled (WM_USER+5)
// or message 199 says there is none. The page's voice-mail root folds up.
void CallVoiceMailFromNotice(CDashboardDlg* main) {
  CSmsDlg* page = main->m_pSmsPage;
  if (page && page->m_strVoiceMailCount == u"0") {
    UiEnv().MessageBox(u"No Voice mail!", wxOK);
  } else if (main->m_pPort && main->m_pPort->CheckReady()) {
    const platform::WString number(Messages_szVoiceMailNumber);
    if (number.empty()) UiEnv().MessageBox(LangString(199), wxOK);
    else if (main->TabDialog()) main->TabDialog()->OnDialRequest(number);
  }
  if (!page) return;
  if (auto* tree = dynamic_cast<wxTreeCtrl*>(page->FindWindow(CSmsDlg::kTree))) {
    wxTreeItemIdValue cookie;
    wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie);
    for (int i = 0; i < 2 && item.IsOk(); ++i) item = tree->GetNextChild(tree->GetRootItem(), cookie);
    if (item.IsOk()) tree->Collapse(item);
  }
}

// WM_USER+302 (1, number): the message notice.
void ShowMessageNotice(CDashboardDlg* main, const platform::WString& number) {
  if (!Messages_nAlertWindow) return;
  main->Logic().SetWindowTimer(kTimerSmsPopup, 8000);
  CSmsReceiver* rx = main->Logic().Receiver();
  const SmsNoticeText t =
      FormatSmsNotice(rx ? rx->m_nPopupKind.load() : kPopupSms, rx ? rx->m_nSmsPriority.load() : 0,
                      rx ? rx->VoiceMailCount() : std::string(), number, NameOf(main, number),
                      [](int id) { return LangString(static_cast<uint32_t>(id)); });
  DestroyNotice();
  auto* popup = new CPopDlg(CPopDlg::kTypeNotice);
  g_pSmsPopup = popup;
  popup->Bind(wxEVT_DESTROY, [popup](wxWindowDestroyEvent& e) {
    if (e.GetEventObject() == popup && g_pSmsPopup == popup) g_pSmsPopup = nullptr;
    e.Skip();
  });
  // No notice tune during a call.
  popup->m_callInProgress = [main] { return CallPageInCall(main->m_pCallPage); };
  popup->m_onView = [main] { ViewNoticedMessage(main); };
  popup->m_onVoiceMail = [main] { CallVoiceMailFromNotice(main); };
  // Above the call pop-up when that one holds the bottom place.
  auto* call = dynamic_cast<CPopDlg*>(CallPopupWindow());
  const int slot = call && call->IsOpen() && call->Slot() == 1 ? 2 : 1;
  if (!popup->CreatePopup(slot)) return DestroyNotice();
  popup->SetTitle(ToWx(t.title));
  popup->SetText(t.text);
  popup->ShowButtons(false, rx ? rx->m_nPopupKind.load() : kPopupSms);
  popup->Show();
  popup->Raise();
}

// Runs `then` once `ready` holds (checked every 200 ms), or after `limitMs`.
class CWaitThen : public wxTimer {
 public:
  static void Start(std::function<bool()> ready, int limitMs, std::function<void()> then) {
    auto* t = new CWaitThen(std::move(ready), limitMs, std::move(then));
    t->wxTimer::Start(200);
  }
  void Notify() override {
    m_nLeft -= 200;
    if (!m_ready() && m_nLeft > 0) return;
    Stop();
    auto then = std::move(m_then);
    // The timer goes once its call is over.
    wxTheApp->CallAfter([this] { delete this; });
    then();
  }

 private:
  CWaitThen(std::function<bool()> ready, int limitMs, std::function<void()> then)
      : m_ready(std::move(ready)), m_nLeft(limitMs), m_then(std::move(then)) {}
  std::function<bool()> m_ready;
  int m_nLeft;
  std::function<void()> m_then;
};

// The message page's pictures for --screenshots: its PC inbox with rows,
// then all storages once the modem's lists are read (PC and modem rows).
// The message dialogs add their scenes the same way.
void AddPageScenes() {
  CDashboardDlg::AddScreenshotScene({"messages-pc", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    CSmsDlg* page = main.m_pSmsPage;
    if (!page || !main.TabDialog()) return shot(nullptr);
    // As a click on the page's tab button.
    main.TabDialog()->OnCommand(0, main.TabDialog()->Button(CTabDialog::kBtnSms));
    page->ShowStorage(0);
    CWaitThen::Start([&main] { return main.m_pSmsData->GetCount(SMS_FOLDER_INBOX) > 0; }, 15000,
                     [&main, page, shot] {
                       page->ShowStorage(0);
                       CWaitThen::Start([] { return false; }, 600, [&main, shot] { shot(&main); });
                     });
  }});
  CDashboardDlg::AddScreenshotScene({"messages-all", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    CSmsDlg* page = main.m_pSmsPage;
    if (!page) return shot(nullptr);
    page->ShowStorage(3);  // starts the modem read when the lists are not loaded yet
    CWaitThen::Start([] { return AreModemSmsListsLoaded(); }, 20000, [&main, page, shot] {
      page->ShowStorage(0);
      page->ShowStorage(3);
      CWaitThen::Start([] { return false; }, 600, [&main, shot] { shot(&main); });
    });
  }});
}

// Shows `dlg` (made from its template, not modal), takes its picture once
// it has been drawn, then destroys it. A dialog that cannot be made is no
// picture.
void ShootModeless(CBaseDialog* dlg, std::function<void(wxWindow*)> shot, std::function<void()> before = {}) {
  if (!dlg->CreateFromTemplate()) {
    dlg->Destroy();
    return shot(nullptr);
  }
  dlg->Show();
  // `before` once the dialog stands where it shows (windows it opens
  // centre on it), the picture once all is drawn.
  CWaitThen::Start([] { return false; }, 400, [dlg, shot, before] {
    if (before) before();
    CWaitThen::Start([] { return false; }, 600, [dlg, shot] {
      shot(dlg);
      dlg->Destroy();
    });
  });
}

// The message dialogs' pictures: compose while it sends, the viewer, the
// new-message pop-up, the copy dialog with both panes and the settings.
void AddDialogScenes() {
  CDashboardDlg::AddScreenshotScene({"messages-compose-sending", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    CSmsDlg* page = main.m_pSmsPage;
    if (!page) return shot(nullptr);
    const platform::WString to = u"+4479000123;+4479000124";
    auto* edit = new CSmsEditDlg(page, page->DialogContext(), to,
                                 u"The meeting moves to Thursday at ten. Please bring the figures for the "
                                 u"second quarter and the draft of the plan.",
                                 0);
    // The progress window as a send to two recipients shows it half way;
    // a real send would end in a message box that nobody closes here.
    ShootModeless(edit, shot, [edit] {
      edit->OpenProgress(2);
      edit->SetProgressText(LangString(CSmsEditDlg::kMsgSending) + u"+4479000124");
      edit->StepProgress();
    });
  }});
  CDashboardDlg::AddScreenshotScene({"messages-viewer", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    CSmsDlg* page = main.m_pSmsPage;
    if (!page || page->GetViewCount(SMS_FOLDER_INBOX, 0) == 0) return shot(nullptr);
    ShootModeless(new CSmsReadDlg(SMS_FOLDER_INBOX, 0, 0, page->Model(), page, page->DialogContext()), shot);
  }});
  CDashboardDlg::AddScreenshotScene({"messages-popup", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    SmsRecord flash;
    flash.m_nStatus = SMS_STATUS_REC_UNREAD;
    flash.m_nFlash = 1;
    flash.m_dtTime.m_dt = platform::OleDateNow();
    flash.SetNumber(u"+4479000555");
    flash.SetText(u"Your parcel arrives today between 10:00 and 12:00.");
    NewSmsHost host;
    host.pendingSms = [flash] { return flash; };
    host.clearPendingSms = [] {};
    host.storeAsRead = [](const SmsRecord&) {};
    host.voiceMailMode = [] { return false; };
    host.clearVoiceMailMode = [] {};
    host.voiceMailRecord = [] { return SmsRecord{}; };
    host.clearVoiceMailRecord = [] {};
    host.pbData = main.m_pPbData;
    CNewSmsDlg* popup = CNewSmsDlg::ShowPopup(host);
    if (!popup) return shot(nullptr);
    CWaitThen::Start([] { return false; }, 600, [shot] {
      shot(g_pNewSmsDlg);
      if (g_pNewSmsDlg) g_pNewSmsDlg->Discard();
    });
  }});
  CDashboardDlg::AddScreenshotScene({"messages-copy", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    CSmsDlg* page = main.m_pSmsPage;
    if (!page || !main.m_pPort) return shot(nullptr);
    // Once the port is free (the page's own reads are over).
    CWaitThen::Start(
        [&main, page] {
          return main.m_pPort->GetState() == CModemPort::kReady && !(page->Exchanges() && page->Exchanges()->Busy());
        },
        15000, [page, shot] {
          auto* copy = new CSmsCopyDlg(page, page->DialogContext());
          if (!copy->CreateFromTemplate() || !copy->Opened()) {
            copy->Destroy();
            return shot(nullptr);
          }
          copy->Show();
          CWaitThen::Start([copy] { return !copy->Busy() && !copy->Progress(); }, 15000, [copy, shot] {
            CWaitThen::Start([] { return false; }, 600, [copy, shot] {
              shot(copy);
              copy->Destroy();
            });
          });
        });
  }});
  CDashboardDlg::AddScreenshotScene({"messages-settings", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    CSmsDlg* page = main.m_pSmsPage;
    if (!page) return shot(nullptr);
    ShootModeless(new CSmsSettingDlg(&main, page->DialogContext()), shot);
  }});
}

}  // namespace

CTabedDialog* CreateSmsPage(wxWindow* container, CSmsDlg** typed) {
  *typed = nullptr;
  auto* main = dynamic_cast<CDashboardDlg*>(wxGetTopLevelParent(container));
  if (!main || !main->m_pSmsData) return new CPlaceholderPage(CSmsDlg::kTemplate, container, u"Messages");
  CSmsDlg::Host host;
  host.updateNewSmsIndicator = [main] { main->Logic().UpdateNewSmsIndicator(); };
  host.updateSmsFullIndicator = [main] { main->Logic().UpdateSmsFullIndicator(); };
  host.port = main->m_pPort;
  host.dispatcher = &g_AtDispatcher;
  host.isCdma2000 = [] { return IsCdma2000Type(Setup_sz3GType); };
  host.provisioningState = [main] { return main->Status().m_nHMIN.load(); };
  host.voiceMailIndex = [main] {
    // The start's "AT+CVMI?" answer, unless a later notice brought another.
    CSmsReceiver* rx = main->Logic().Receiver();
    return rx && !rx->VoiceMailCount().empty() ? rx->VoiceMailValue() : main->Status().m_nVoiceMailValue;
  };
  host.incomingCall = [main] { return main->Logic().m_bIncomingCall.load() != 0; };
  host.dialNumber = [main](const platform::WString& number) {
    if (main->TabDialog()) main->TabDialog()->OnDialRequest(number);
  };
  host.runNumberEntry = [main] { RunDialNumberDialog(main); };
  host.setHostMemoryFull = [main](bool full) { main->Logic().SetHostMemoryFull(full); };
  host.setInboxFullWaiting = [main](bool waiting) { main->Logic().SetInboxFullWaiting(waiting); };
  host.setVoiceMailMode = [main](bool on) {
    if (CSmsReceiver* rx = main->Logic().Receiver()) rx->m_bVoiceMailMode = on;
  };
  host.setPendingSms = [main](const SmsRecord& record, char text) {
    if (CSmsReceiver* rx = main->Logic().Receiver()) {
      rx->SetPendingSms(record);
      rx->m_cVoiceMailText = text;
    }
  };
  host.clearFlashPending = [main] {
    if (CSmsReceiver* rx = main->Logic().Receiver()) rx->m_bFlashPending = false;
  };
  host.voiceMailCleared = [main] {
    if (CSmsReceiver* rx = main->Logic().Receiver()) rx->SetVoiceMailCount("-1");
    main->Logic().PostIndicator(kIndicatorVoiceMail, 0);
  };
  if (auto* app = dynamic_cast<CDashboardApp*>(wxTheApp)) host.templates = app->GetSmsTemplates();
  host.simReady = [main] { return main->Logic().Pin().m_nPinState.load() == CMainWindowLogic::kPinReady; };
  host.showNewSmsPopup = [main] {
    CSmsReceiver* rx = main->Logic().Receiver();
    if (!rx) return;
    NewSmsHost popup;
    popup.pendingSms = [rx] { return rx->PendingSms(); };
    popup.clearPendingSms = [rx] { rx->SetPendingSms(SmsRecord{}); };
    popup.storeAsRead = [rx](const SmsRecord& record) {
      rx->m_bStoreAsRead = true;
      rx->AddIncomingSms(0, record, 0);
      rx->m_bStoreAsRead = false;
    };
    popup.voiceMailMode = [rx] { return rx->m_bVoiceMailMode.load(); };
    popup.clearVoiceMailMode = [rx] { rx->m_bVoiceMailMode = false; };
    // The voice-mail view leaves its notice as the pending record.
    popup.voiceMailRecord = [rx] { return rx->PendingSms(); };
    popup.clearVoiceMailRecord = [rx] { rx->SetPendingSms(SmsRecord{}); };
    popup.pbData = main->m_pPbData;
    CNewSmsDlg::ShowPopup(popup);
  };
  auto* page = new CSmsDlg(container, *main->m_pSmsData, main->m_pPbData, std::move(host));
  *typed = page;
  static const bool scenes = (AddPageScenes(), AddDialogScenes(), true);
  (void)scenes;
  return page;
}
void SmsPageUpdateFolderCaptions(CSmsDlg* page) {
  if (page) page->UpdateFolderCaptions();
}
void SmsPageInitModemStorage(CSmsDlg* page) {
  if (page) page->InitModemStorage();
}
void SmsPageRefreshFolder(CSmsDlg* page, int folder, int view) {
  if (page) page->RefreshFolder(folder, view);
}
void SmsPageShowNewSmsPopup(CSmsDlg* page) {
  if (page) page->OnShowNewSmsPopup();
}
void SmsPageSetVoiceMail(CSmsDlg* page, bool setState, const platform::WString& state,
                         const platform::WString& count) {
  if (!page) return;
  if (setState) page->m_strVoiceMailState = state;
  page->m_strVoiceMailCount = count;
  page->OnVoiceMailCaption();
}

// The incoming-call pop-up (0) is the call part's; the message notice (1).
void ShowPopup(wxWindow* mainWindow, int which, const platform::WString& number) {
  auto* main = dynamic_cast<CDashboardDlg*>(mainWindow);
  if (main && which == 1) ShowMessageNotice(main, number);
  if (main && which == 0) ShowCallPopupWindow(main);
}

// Timer 4: the message notice closes.
void CloseNewMessagePopup(wxWindow*) { DestroyNotice(); }

// As its own close: the pending message is dropped.
void CloseFlashMessagePopup(wxWindow*) {
  if (g_pNewSmsDlg) g_pNewSmsDlg->Discard();
}

wxWindow* MessageNoticeWindow() { return g_pSmsPopup; }
