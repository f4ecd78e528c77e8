// Message part's page and pop-up of the main window. Not built yet: the
// message page is an empty page; there is no message pop-up. The message
// part replaces this file.

#include "core/windows/PageSteps.h"
#include "core/windows/TabedDialog.h"

CTabedDialog* CreateSmsPage(wxWindow* container, CSmsDlg** typed) {
  *typed = nullptr;
  return new CPlaceholderPage(142, container, u"Messages");
}
void SmsPageUpdateFolderCaptions(CSmsDlg*) {}
void SmsPageInitModemStorage(CSmsDlg*) {}
// Both pop-ups (call 0, message 1) are raised by the message part's
// WM_USER+301/302 road.
void ShowPopup(wxWindow*, int) {}
void CloseNewMessagePopup(wxWindow*) {}
