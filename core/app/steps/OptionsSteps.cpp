// The options window's pages: the options page behind the options tab
// button and, with Main_nHelp, a second one behind the help button, both
// on the main window's PIN state, port and provisioning state; the
// pictures of the page, the About box and the device information for
// --screenshots.

#include <wx/app.h>
#include <wx/timer.h>

#include "calls/PinStatus.h"
#include "connection/ConnProfile.h"
#include "core/app/DashboardApp.h"
#include "core/app/steps/SceneTimers.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/windows/AboutDlg.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/OptionsDlg.h"
#include "core/windows/PageSteps.h"
#include "core/windows/TabDialog.h"
#include "ui/HoverButton.h"

namespace {

using scene::After;

// Once the modal window of type T is up and drawn, `shot` takes it and the
// window ends. Gives up after 20 s (the scene is then skipped).
template <typename T>
void ShootWhenModal(std::function<void(wxWindow*)> shot, int triesLeft = 200) {
  After(100, [shot, triesLeft] {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<T*>(w); d && d->IsModal() && d->IsShown()) {
        After(800, [d, shot] {
          shot(d);
          d->EndModal(1);
        });
        return;
      }
    if (triesLeft > 0) ShootWhenModal<T>(shot, triesLeft - 1);
  });
}

// The options page, then the About box and the device information as the
// main window opens them (modal, on its port and texts).
void AddScenes() {
  CDashboardDlg::AddScreenshotScene({"options", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    if (!main.m_pOptionsPage || !main.TabDialog()) return shot(nullptr);
    main.TabDialog()->OnCommand(0, main.TabDialog()->Button(CTabDialog::kBtnOptions));
    After(600, [&main, shot] { shot(&main); });
  }});
  CDashboardDlg::AddScreenshotScene({"about", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    ShootWhenModal<CAboutDlg>(shot);
    RunAboutDialog(nullptr, main.Status().m_strFirmwareVersion, main.Status().m_strDeviceId);
  }});
  CDashboardDlg::AddScreenshotScene({"device-info", [](CDashboardDlg&, std::function<void(wxWindow*)> shot) {
    ShootWhenModal<CDeviceInfoDlg>(shot);
    RunDeviceInfoDialog(nullptr);
  }});
}

}  // namespace

// The pictures of the dialogs the options page opens (OptionDialogSteps.cpp).
void AddNetModeScene();

CTabedDialog* CreateOptionsPage(wxWindow* container, int index, COptionsDlg** typed) {
  *typed = nullptr;
  auto* main = dynamic_cast<CDashboardDlg*>(wxGetTopLevelParent(container));
  if (!main) return new CPlaceholderPage(COptionsDlg::kTemplate, container, index == 1 ? u"Options" : u"Help");
  static const bool scenes = (AddScenes(), AddNetModeScene(), true);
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
  // WM_USER+56 to the first connection page: it lists the profiles again.
  host.reloadConnectionPage = [main] {
    main->CallAfter([main] { ConnectPageReloadProfiles(main->m_pConnectPage); });
  };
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
