// Connection part's pages and dialogs of the main window: the connection
// page (the container's first connection page) joins the tab container with
// the application's profile stores and log, the main window's port and
// status, the dial-up service and the NDIS connection page of the QMI glue.
// The other two connection pages of the container stay empty pages.

#include <wx/app.h>
#include <wx/timer.h>

#include <memory>

#include "connection/windows/ConnectDlg.h"
#include "connection/windows/DialProgressDlg.h"
#include "connection/windows/ProfileDlg.h"
#include "connection/windows/UsageAlertDlg.h"
#include "core/app/DashboardApp.h"
#include "core/app/steps/SceneTimers.h"
#include "core/app/DefaultBrowser.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemDetection.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/PageSteps.h"
#include "core/windows/QmiGlueWindow.h"
#include "core/windows/TabDialog.h"
#include "ui/HoverButton.h"
#include "core/windows/TabedDialog.h"
#include "platform/devices/DeviceList.h"
#include "platform/ras/PppdRas.h"
#include "platform/shell/Spawn.h"
#include "ui/BitmapStatic.h"
#include "ui/LinkTarget.h"

namespace {

// The data port of the modem device FindModemDevice found.
std::string ModemDataTty() {
  const std::string name = platform::WideToUtf8(platform::FromBuffer(g_szModemFriendlyName, std::size(g_szModemFriendlyName)));
  platform::DeviceEnumerator devices;
  for (const auto& u : devices.Enumerate().interfaces)
    if (u.friendlyName == name && !u.ttyPath.empty()) return u.ttyPath;
  return {};
}

platform::ras::IRas& DialUpService() {
  static platform::ras::PppdRas service([] { return ModemDataTty(); });
  return service;
}

// Main_szURL through the desktop's opener, under the hyperlink rule.
void OpenStartPage() {
  const std::string url = platform::WideToUtf8(platform::FromBuffer(Main_szURL, std::size(Main_szURL)));
  const std::string opener = GetDefaultBrowser();
  if (opener.empty()) return;
  int error = 0;
  const std::vector<std::string> argv = OpenerArgv(opener, url, error);
  if (argv.empty()) return;
  platform::SpawnDetached(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()));
}

void AttachToQmi(CConnectDlg* page) {
  CQmiGlueWindow* glue = MainQmiGlue();
  if (!glue) return;
  CQmiGlueWindow::ConnectionPageHandlers handlers;
  handlers.onNdisState = [page](int state) { page->OnNdisState(state); };
  handlers.showUploadVolume = [page](uint32_t n) { page->ShowUploadVolume(n); };
  handlers.showDownloadVolume = [page](uint32_t n) { page->ShowDownloadVolume(n); };
  glue->SetConnectionPage(std::move(handlers));
}

// The profile editor with the application's stores, the page's dial-up
// service and the connection page's refresh.
CProfileDlg::Host ProfileEditorHost() {
  CDashboardApp& app = TheApp();
  CProfileDlg::Host host;
  host.dialStore = app.GetDialProfileStore();
  host.ndisStore = app.GetNdisProfileStore();
  host.ras = CConnectDlg::TestOverrides().ras ? CConnectDlg::TestOverrides().ras : &DialUpService();
  host.modemName = [] { return platform::FromBuffer(g_szModemFriendlyName, std::size(g_szModemFriendlyName)); };
  host.refreshConnectPage = [] { ConnectPageReloadProfiles(g_pMainDlg ? g_pMainDlg->m_pConnectPage : nullptr); };
  return host;
}

using scene::After;

// Shows `dlg` from its template (not modal), takes its picture once it has
// been drawn, then destroys it.
void ShootDialog(CBaseDialog* dlg, std::function<void(wxWindow*)> shot) {
  if (!dlg->CreateFromTemplate()) {
    dlg->Destroy();
    return shot(nullptr);
  }
  dlg->Show();
  After(800, [dlg, shot] {
    shot(dlg);
    dlg->Destroy();
  });
}

// The connection windows' pictures for --screenshots: the page idle, a dial
// under way (the progress dialog as the modem answers), the page connected
// with its traffic figures (shown as a connection shows them, then put back:
// no dial is made for a picture), the profile editor and the usage-alert
// settings.
void AddConnectionScenes() {
  auto showPage = [](CDashboardDlg& main) {
    if (main.TabDialog()) main.TabDialog()->OnCommand(0, main.TabDialog()->Button(CTabDialog::kBtnConnect));
  };
  CDashboardDlg::AddScreenshotScene({"connection-idle", [showPage](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    if (!main.m_pConnectPage) return shot(nullptr);
    showPage(main);
    After(600, [&main, shot] { shot(&main); });
  }});
  CDashboardDlg::AddScreenshotScene({"connection-dialling", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    if (!main.m_pConnectPage) return shot(nullptr);
    ShootDialog(new CDialProgressDlg(LangString(CConnectLogic::kMsgDeviceConnected), [] {}), shot);
  }});
  CDashboardDlg::AddScreenshotScene({"connection-connected", [showPage](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    CConnectDlg* page = main.m_pConnectPage;
    if (!page || page->NetConnected()) return shot(nullptr);
    showPage(main);
    page->SetConnectCaption(LangString(CConnectLogic::kCaptionConnected));
    // Bytes sent and received, then the rates in kbit/s (WM_USER+32).
    page->PostIndicator(13, 1843200);
    page->PostIndicator(14, 25165824);
    page->PostIndicator(11, 96);
    page->PostIndicator(12, 1450);
    After(800, [&main, page, shot] {
      shot(&main);
      page->SetConnectCaption(LangString(CConnectLogic::kCaptionIdle));
      for (int code : {13, 14, 11, 12}) page->PostIndicator(code, 0);
    });
  }});
  CDashboardDlg::AddScreenshotScene({"connection-profiles", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    if (!TheApp().GetDialProfileStore() || !TheApp().GetNdisProfileStore()) return shot(nullptr);
    ShootDialog(new CProfileDlg(&main, ProfileEditorHost()), shot);
  }});
  CDashboardDlg::AddScreenshotScene({"connection-usage-alert", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    ShootDialog(new CUsageAlertDlg(&main), shot);
  }});
}

}  // namespace

CTabedDialog* CreateConnectPage(wxWindow* container, int index, CConnectDlg** typed) {
  *typed = nullptr;
  if (index != 1) return new CPlaceholderPage(317, container, index == 2 ? u"Connection" : u"Connection page");
  CDashboardDlg* main = g_pMainDlg;
  CDashboardApp& app = TheApp();
  // The start-up road makes the stores; a window made without them has an
  // empty page here.
  if (!app.GetDialProfileStore() || !app.GetNdisProfileStore() || !app.GetLogData())
    return new CPlaceholderPage(317, container, u"Connection page");
  const CConnectDlg::Overrides& overrides = CConnectDlg::TestOverrides();
  CConnectDlg::Host host;
  host.ras = overrides.ras ? overrides.ras : &DialUpService();
  host.dialStore = app.GetDialProfileStore();
  host.ndisStore = app.GetNdisProfileStore();
  host.log = app.GetLogData();
  host.port = main ? main->m_pPort : nullptr;
  host.dispatcher = &g_AtDispatcher;
  host.appDir = g_strAppDir;
  host.operatorKnown = [main] { return !main || main->Status().OperatorKnown(); };
  host.callInProgress = [main] { return main && main->CallInProgress(); };
  host.networkType = [main] {
    const int type = main ? static_cast<int>(main->Status().m_nNetworkType) : 0;
    return type < 0 ? 0 : type;
  };
  host.postIndicator = [main](int indicator, uint32_t value) {
    if (main) main->Logic().PostIndicator(indicator, static_cast<int>(value));
  };
  host.setTrafficLabel = [main](int id, const platform::WString& text) {
    if (!main) return;
    if (CBitmapStatic* label = main->StatusLabel(id)) {
      label->SetText(text);
      label->Refresh();
    }
  };
  host.setNetConnected = [](bool connected) { g_bNetConnected = connected ? 1 : 0; };
  host.netConnected = [] { return g_bNetConnected != 0; };
  host.findModemDevice = overrides.findModemDevice ? overrides.findModemDevice : [](platform::WString& name) {
    if (!FindModemDevice()) return false;
    name = platform::FromBuffer(g_szModemFriendlyName, std::size(g_szModemFriendlyName));
    return true;
  };
  host.openWebPage = overrides.openWebPage ? overrides.openWebPage : std::function<void()>(OpenStartPage);
  // The options page's upgrade road: its check comes back with a connection,
  // and a download stops when the connection ends.
  host.enableUpgradeCheck = [main] {
    if (main) OptionsPageConnectionUp(main->m_pOptionsPage);
  };
  host.stopDownload = [main] {
    if (main) OptionsPageStopDownload(main->m_pOptionsPage);
  };
  host.redrawMain = [main] {
    if (main) main->Refresh();
  };
  host.ndisAdapterConnected = [] {
    CQmiGlueWindow* glue = MainQmiGlue();
    return glue && !CQmiClientGlue::ConnectedInterface().empty();
  };
  static const bool scenes = (AddConnectionScenes(), true);
  (void)scenes;
  auto* page = new CConnectDlg(container, std::move(host));
  page->SetNdisConnect([page](int action, const ConnProfileRecord* profile) {
    CQmiGlueWindow* glue = MainQmiGlue();
    if (!glue) return;
    AttachToQmi(page);
    glue->Glue().m_qmiConnectionPage.Connect(action, profile);
  });
  AttachToQmi(page);
  *typed = page;
  return page;
}

void ConnectPageConnect(CConnectDlg* page) {
  if (page) page->OnConnect();
}

// WM_USER+56: the store read again and the list the page shows rebuilt:
// its dial-up list, or its NDIS list while the NDIS road is chosen (the
// page connects by the index in the list it shows).
void ConnectPageReloadProfiles(CConnectDlg* page) {
  CConnProfile* store = TheApp().GetDialProfileStore();
  if (!page || !store) return;
  page->ReloadDialStore(store);
  if (page->Logic().ConnectionType() == PROFILE_CONN_NDIS) page->Logic().OnShowNdisProfiles();
  else page->RefreshDialProfiles();
}

bool ConnectPageSearchWaiting(CConnectDlg* page, bool close) { return page && page->SearchWaiting(close); }

void RunProfileDialog(wxWindow* parent) {
  if (!TheApp().GetDialProfileStore() || !TheApp().GetNdisProfileStore()) return;
  CProfileDlg dlg(parent, ProfileEditorHost());
  dlg.DoModal();
}

void RunUsageAlertDialog(wxWindow*) {
  // Built with no parent, as the tab container's command opens it.
  CUsageAlertDlg dlg(nullptr);
  dlg.DoModal();
}
