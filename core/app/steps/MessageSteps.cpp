// Message part's page and pop-up of the main window: the message page joins
// the tab container with the application's message store and phonebook, and
// reads the modem's storages over the main window's port.
// The message pop-up is not built yet.

#include <wx/toplevel.h>

#include "core/atchannel/AtDispatcher.h"
#include "core/settings/Settings.h"
#include "calls/PinStatus.h"
#include "core/app/DashboardApp.h"
#include "core/windows/DashboardDlg.h"
#include "messages/SmsParsing.h"
#include "core/windows/PageSteps.h"
#include "core/windows/TabedDialog.h"
#include "messages/windows/SmsDlg.h"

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
  host.voiceMailIndex = [main] { return main->Status().m_nVoiceMailValue; };
  host.incomingCall = [main] { return main->Logic().m_bIncomingCall.load() != 0; };
  if (auto* app = dynamic_cast<CDashboardApp*>(wxTheApp)) host.templates = app->GetSmsTemplates();
  host.simReady = [main] { return main->Logic().Pin().m_nPinState.load() == CMainWindowLogic::kPinReady; };
  auto* page = new CSmsDlg(container, *main->m_pSmsData, main->m_pPbData, std::move(host));
  *typed = page;
  return page;
}
void SmsPageUpdateFolderCaptions(CSmsDlg* page) {
  if (page) page->UpdateFolderCaptions();
}
void SmsPageInitModemStorage(CSmsDlg* page) {
  if (page) page->InitModemStorage();
}
// Both pop-ups (call 0, message 1) are raised by the message part's
// WM_USER+301/302 road.
void ShowPopup(wxWindow*, int) {}
void CloseNewMessagePopup(wxWindow*) {}
