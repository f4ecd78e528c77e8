// The dialogs the options page opens. The message settings dialog is built
// (the message part's); the others come with their parts, which replace
// their lines here: until then each says so in a box.

#include "core/windows/DashboardDlg.h"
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
void RunProfileDialog(wxWindow*) { NotBuilt(u"The connection profiles dialog"); }
void RunCallSettingDialog(wxWindow*) { NotBuilt(u"The call settings dialog"); }
void RunNetModeDialog(wxWindow*) { NotBuilt(u"The network mode dialog"); }
void RunCdmaModeDialog(wxWindow*) { NotBuilt(u"The network mode dialog"); }
void RunActivateDialog(wxWindow*) { NotBuilt(u"The activation dialog"); }
void RunDiagnosticsDialog(wxWindow*) { NotBuilt(u"The diagnostics dialog"); }
int RunPinLockDialog(wxWindow*, CPinStatus&, int mode) {
  NotBuilt(mode == 0 ? u"Turning the PIN request on" : u"Turning the PIN request off");
  return 0;
}
int RunPinChangeDialog(wxWindow*, CPinStatus&, int mode) {
  NotBuilt(mode == 0 ? u"Changing the PIN" : u"Unblocking the SIM card");
  return 0;
}
