// The dialogs the options page opens. The diagnostics window, the message
// settings dialog (the message part's) and the PIN dialogs (the call
// part's) are built; the others come with their parts, which replace their lines here: until then
// each says so in a box.

#include "calls/PinStatus.h"
#include "calls/windows/PinDlgs.h"
#include "core/atchannel/AtDispatcher.h"
#include "connection/ConnProfile.h"
#include "core/app/DashboardApp.h"
#include "core/windows/AboutDlg.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/DiagnosticsDlg.h"
#include "core/windows/PageSteps.h"
#include "messages/windows/SmsDlg.h"
#include "ui/UiEnvironment.h"

namespace {

void NotBuilt(const char16_t* what) {
  UiEnv().MessageBox(platform::WString(what) + u" comes with a later version of the program.", wxOK);
}

}  // namespace

// The message page's own: it shares the page's setting chain and store.
void RunSmsSettingDialog(wxWindow* parent) {
  if (g_pMainDlg && g_pMainDlg->m_pSmsPage) g_pMainDlg->m_pSmsPage->RunSettingDialog(parent);
  else NotBuilt(u"The message settings dialog");
}
void RunCallSettingDialog(wxWindow*) { NotBuilt(u"The call settings dialog"); }
void RunNetModeDialog(wxWindow*) { NotBuilt(u"The network mode dialog"); }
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
