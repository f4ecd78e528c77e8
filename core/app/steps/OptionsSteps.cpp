// The options window's pages: the options page behind the options tab
// button and, with Main_nHelp, a second one behind the help button, both
// on the main window's PIN state, port and provisioning state.

#include "calls/PinStatus.h"
#include "connection/ConnProfile.h"
#include "core/app/DashboardApp.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/OptionsDlg.h"
#include "core/windows/PageSteps.h"
#include "core/windows/TabDialog.h"

// The pictures of the dialogs the options page opens (OptionDialogSteps.cpp).
void AddNetModeScene();

CTabedDialog* CreateOptionsPage(wxWindow* container, int index, COptionsDlg** typed) {
  *typed = nullptr;
  auto* main = dynamic_cast<CDashboardDlg*>(wxGetTopLevelParent(container));
  if (!main) return new CPlaceholderPage(COptionsDlg::kTemplate, container, index == 1 ? u"Options" : u"Help");
  static const bool scenes = (AddNetModeScene(), true);
  (void)scenes;
  COptionsDlg::Host host;
  host.provisioningState = [main] { return main->Status().m_nHMIN.load(); };
  host.pin = &main->Logic().Pin();
  host.port = main->m_pPort;
  host.dispatcher = &g_AtDispatcher;
  host.inCall = [main] { return CallPageInCall(main->m_pCallPage); };
  host.removeDialProfiles = [] {
    if (auto* app = dynamic_cast<CDashboardApp*>(wxTheApp))
      if (CConnProfile* profiles = app->GetDialProfileStore()) profiles->RemoveAll();
  };
  // The connection page reloads its profiles (WM_USER+56) once it is built.
  host.reloadConnectionPage = [] {};
  host.selectCallPage = [main] { main->CallAfter([main] { main->SelectPage(IMainWindowView::Page::Call); }); };
  auto* page = new COptionsDlg(container, std::move(host));
  *typed = page;
  return page;
}

void OptionsPageUpdateCommandStates(COptionsDlg* page, int state) {
  if (page) page->UpdateCommandStates(state);
}

void OptionsPageCommand(COptionsDlg* page, int command) {
  if (page) page->OnCommand(command);
}

void OptionsPageEnablePuk(COptionsDlg* page, bool enable) {
  if (!page) return;
  if (wxWindow* unblock = page->FindWindow(2090)) unblock->Enable(enable);
}

void OptionsPageConnectionUp(COptionsDlg* page) {
  if (page) page->EnableCheckCommand();
}

void OptionsPageStopDownload(COptionsDlg* page) {
  if (page) page->StopDownload();
}
