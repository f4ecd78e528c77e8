// Phonebook part's page of the main window. Not built yet: an empty page,
// and in place of the save-number dialog a box that says it is not built.
// The phonebook part replaces this file.

#include "core/windows/PageSteps.h"
#include "core/windows/TabedDialog.h"
#include "ui/UiEnvironment.h"

CTabedDialog* CreatePhonebookPage(wxWindow* container, CPhoneBookDlg** typed) {
  *typed = nullptr;
  return new CPlaceholderPage(143, container, u"Phonebook");
}
void PhonebookPageReadDeviceContacts(CPhoneBookDlg*) {}
void RunPbSaveNumberDialog(wxWindow*, const platform::WString& number) {
  UiEnv().MessageBox(u"Saving " + number + u" to the phonebook comes with the phonebook page.", wxOK);
}
