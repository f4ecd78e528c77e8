// The dialogs the options page opens. The diagnostics window, the message
// settings dialog (the message part's) and the PIN dialogs (the call
// part's) are built; the others come with their parts, which replace their lines here: until then
// each says so in a box.

#include <wx/app.h>
#include <wx/radiobut.h>
#include <wx/timer.h>

#include "calls/PinStatus.h"
#include "calls/windows/PinDlgs.h"
#include "core/atchannel/AtDispatcher.h"
#include "connection/ConnProfile.h"
#include "connection/windows/NetModeDlg.h"
#include "connection/windows/RegistrationModeDlg.h"
#include "core/app/DashboardApp.h"
#include "core/app/steps/SceneTimers.h"
#include "core/windows/AboutDlg.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/DiagnosticsDlg.h"
#include "core/windows/PageSteps.h"
#include "messages/windows/SmsDlg.h"
#include "ui/ColorTabCtrl.h"
#include "ui/HeaderListCtrl.h"
#include "ui/UiEnvironment.h"

namespace {

void NotBuilt(const char16_t* what) {
  UiEnv().MessageBox(platform::WString(what) + u" comes with a later version of the program.", wxOK);
}

using scene::After;
using scene::When;

}  // namespace

// The network-mode dialog's picture for --screenshots: the registration
// page in manual mode with the operators a search found.
void AddNetModeScene() {
  CDashboardDlg::AddScreenshotScene({"netmode-search", [](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
    if (!main.m_pPort) return shot(nullptr);
    When([&main] { return main.m_pPort->GetState() == CModemPort::kReady; }, 15000, [&main, shot] {
      CNetModeDlg::Host host;
      host.port = main.m_pPort;
      host.dispatcher = &g_AtDispatcher;
      auto* dlg = new CNetModeDlg(&main, std::move(host));
      if (!dlg->CreateFromTemplate()) {
        dlg->Destroy();
        return shot(nullptr);
      }
      dlg->Show();
      dlg->Tabs()->SetCurSel(1);
      dlg->OnSelChangeTab();
      CRegistrationModeDlg* page = dlg->RegistrationPage();
      if (auto* manual = dynamic_cast<wxRadioButton*>(page->FindWindow(CRegistrationModeDlg::kRadioManual)))
        manual->SetValue(true);
      page->Logic().OnManual();
      // The search's wait runs modally from the event loop; the picture is
      // taken once the list is filled.
      wxTheApp->CallAfter([page] { page->Logic().OnSearch(); });
      When([page] { return page->Logic().Kind() == CRegistrationModeLogic::kNone && page->WaitDialog() == nullptr &&
                           page->List()->List()->GetItemCount() > 0; },
           20000, [dlg, page, shot] {
             page->List()->List()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
             After(500, [dlg, shot] {
               shot(dlg);
               dlg->Destroy();
             });
           });
    });
  }});
}

// The message page's own: it shares the page's setting chain and store.
void RunSmsSettingDialog(wxWindow* parent) {
  if (g_pMainDlg && g_pMainDlg->m_pSmsPage) g_pMainDlg->m_pSmsPage->RunSettingDialog(parent);
  else NotBuilt(u"The message settings dialog");
}
// The call page's: its feature codes are dialled on the call page.
void RunCallSettingDialog(wxWindow*) {
  if (g_pMainDlg && g_pMainDlg->m_pCallPage) RunCallSettingsDialog(g_pMainDlg);
  else NotBuilt(u"The call settings dialog");
}
void RunNetModeDialog(wxWindow* parent) {
  CNetModeDlg::Host host;
  host.port = g_pMainDlg ? g_pMainDlg->m_pPort : nullptr;
  host.dispatcher = &g_AtDispatcher;
  // After a registration the main window asks for the system configuration
  // again, which sets the mode preference the first page shows.
  host.refreshModePreference = [] {
    if (g_pMainDlg) g_pMainDlg->Status().QuerySysConfig();
  };
  CNetModeDlg dlg(parent, std::move(host));
  dlg.DoModal();
}
void RunCdmaModeDialog(wxWindow* parent) {
  CCdmaModeDlg dlg(parent);
  dlg.DoModal();
}
void RunDiagnosticsDialog(wxWindow* parent) {
  CDiagnosticsDlg dlg(parent);
  dlg.m_profiles = [] {
    std::vector<ConnProfileRecord> profiles;
    auto* app = dynamic_cast<CDashboardApp*>(wxTheApp);
    CConnProfile* store = app ? app->GetDialProfileStore() : nullptr;
    if (!store) return profiles;
    const uint16_t count = store->GetCount();
    for (uint16_t i = 0; i < count; ++i) {
      ConnProfileRecord record;
      if (store->GetProfile(&record, i)) profiles.push_back(record);
    }
    return profiles;
  };
  dlg.DoModal();
}
int RunPinLockDialog(wxWindow* parent, CPinStatus& pin, int mode) {
  CPinLockDlg dlg(parent, mode, pin, pin.m_pPort, g_AtDispatcher);
  return dlg.DoModal();
}
int RunPinChangeDialog(wxWindow* parent, CPinStatus& pin, int mode) {
  CPinChangeDlg dlg(parent, mode, pin, pin.m_pPort, g_AtDispatcher);
  return dlg.DoModal();
}
