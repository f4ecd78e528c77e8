// Connection part's pages and dialogs of the main window. Not built yet: the
// three connection pages are empty pages, and the usage-alert dialog does
// not exist. The connection part replaces this file.

#include "core/windows/PageSteps.h"
#include "core/windows/TabedDialog.h"

CTabedDialog* CreateConnectPage(wxWindow* container, int index, CConnectDlg** typed) {
  *typed = nullptr;
  return new CPlaceholderPage(317, container, index == 1 ? u"Connection" : u"Connection page");
}
void ConnectPageConnect(CConnectDlg*) {}
bool ConnectPageSearchWaiting(CConnectDlg*, bool) { return false; }
void RunUsageAlertDialog(wxWindow*) {}
