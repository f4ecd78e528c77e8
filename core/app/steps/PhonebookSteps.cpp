// Phonebook part's page of the main window. Not built yet: an empty page.
// The phonebook part replaces this file.

#include "core/windows/PageSteps.h"
#include "core/windows/TabedDialog.h"

CTabedDialog* CreatePhonebookPage(wxWindow* container, CPhoneBookDlg** typed) {
  *typed = nullptr;
  return new CPlaceholderPage(143, container, u"Phonebook");
}
void PhonebookPageReadDeviceContacts(CPhoneBookDlg*) {}
