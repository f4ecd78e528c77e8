// Call part's page and windows of the main window. Not built yet: the call
// page is an empty page; there is no call pop-up, PIN entry or activation
// window. The call part replaces this file.

#include "core/windows/PageSteps.h"
#include "core/windows/TabedDialog.h"

CTabedDialog* CreateCallPage(wxWindow* container, CCallDlg** typed) {
  *typed = nullptr;
  return new CPlaceholderPage(133, container, u"Calls");
}
bool CallPageInCall(CCallDlg*) { return false; }
void CallPageDisableControls(CCallDlg*) {}
void CallPageHideCallButtons(CCallDlg*) {}
void CallPageSetCallerNumber(CCallDlg*, const platform::WString&) {}
void CallPageShowText(CCallDlg*, const platform::WString&) {}
void CallPageCallEnded(CCallDlg*) {}
void CallPageRefreshList(CCallDlg*) {}
void CallPageDial(CCallDlg*, const platform::WString&) {}
void RunPinInputDialog(wxWindow*, CPinStatus&) {}
bool CloseCallPopup(wxWindow*) { return false; }
