/*
 * Opens the phonebook's dialogs for the page and the main window: a function builds the dialog,
 * fills its public fields before DoModal and takes results only when it returns 1.
 * InstallPbDialogs stores most of these functions as hooks in CPhoneBookDlg, so the page calls
 * them through pointers. The dialogs live on the stack and end with the call, except the find
 * window, which the page keeps in m_pFindDlg.
 */
#include "phonebook/windows/PbDialogs.h"

#include <wx/window.h>

#include "core/windows/DashboardDlg.h"
#include "phonebook/PbData.h"
#include "phonebook/PbText.h"
#include "phonebook/ContactSource.h"
#include "phonebook/windows/PbEditDlg.h"
#include "phonebook/windows/PbGroupDlgs.h"
#include "phonebook/windows/PbImportDlgs.h"
#include "phonebook/windows/PbTransferDlg.h"
#include "phonebook/windows/PbPickDlgs.h"
#include "phonebook/windows/PhoneBookDlg.h"

namespace {

bool RunEdit(CPhoneBookDlg& page, int index, PbContactRecord& record, int deviceMode) {
  CPbEditDlg dlg(&page, index, 0, u"");
  dlg.m_pStore = page.Store();
  dlg.m_bDeviceEntry = deviceMode;
  dlg.m_pPage = &page;
  // The list stays owned by the global; the dialog borrows it for its duplicate checks.
  if (deviceMode) {
    dlg.m_pDeviceList = g_pDeviceContacts.get();
    dlg.m_nDeviceCount = g_nDeviceContacts;
  }
  dlg.m_strGroup = pbtext::Field(record.Group);
  // Only a change (-2) loads the record's own texts. For a new contact just the group is taken
  // over, so it starts in the caller's group.
  if (index == -2) {
    dlg.m_strName = pbtext::Field(record.Name);
    dlg.m_strMobile = pbtext::Field(record.Mobile);
    dlg.m_strOldName = dlg.m_strName;
    dlg.m_strOldNumber = dlg.m_strMobile;
    if (!deviceMode) {
      dlg.m_strHome = pbtext::Field(record.Home);
      dlg.m_strOffice = pbtext::Field(record.Office);
      dlg.m_strEmail = pbtext::Field(record.Email);
      dlg.m_strNote = pbtext::Field(record.Note);
      dlg.m_strPhoto = pbtext::Field(record.Photo);
      dlg.m_strOldGroup = dlg.m_strGroup;
      // Ids count from 1 and slots from 0: Id 5 is slot 4. The duplicate checks receive this slot
      // along with the store.
      dlg.m_nContactSlot = record.Id - 1;
    }
  }
  if (dlg.DoModal() != 1) return false;
  // Record() always returns Id 0, so the caller's Id is put back. A new contact is not copied out
  // here, because the dialog's OnOK hands it to the page itself.
  if (index == -2) {
    const int32_t id = record.Id;
    record = dlg.Record();
    record.Id = id;
  }
  return true;
}

bool PickNumber(CPhoneBookDlg& page, const PbContactRecord& record, platform::WString& number) {
  CPbNumberDlg dlg(&page);
  dlg.m_strName = pbtext::Field(record.Name);
  dlg.m_strMobile = pbtext::Field(record.Mobile);
  dlg.m_strHome = pbtext::Field(record.Home);
  dlg.m_strOffice = pbtext::Field(record.Office);
  if (dlg.DoModal() != 1) return false;
  number = dlg.m_strChosen;
  return true;
}

void RunFind(CPhoneBookDlg& page) {
  // The last find window lives until the next find.
  if (page.m_pFindDlg) page.m_pFindDlg->Destroy();
  page.m_pFindDlg = new CPbProgressDlg(&page, &page);
  page.m_pFindDlg->DoModal();
}

void RunGroups(CPhoneBookDlg& page) {
  CPbGroupDlg dlg(&page, &page);
  dlg.m_nPageStorage = page.m_nStorage;
  dlg.DoModal();
}

void RunTransfer(CPhoneBookDlg& page) {
  CPbTransferDlg dlg(page);
  dlg.Run();
}

// Returns 0 for cancel, 1 for the file and 2 for Outlook. The source is created only to learn
// whether there is one; RunOutlookImport creates its own.
int RunImportSource(CPhoneBookDlg& page) {
  const bool available = CreateContactSource() != nullptr;
  CPbImportDlg dlg(&page, available);
  if (dlg.DoModal() != 1) return 0;
  return dlg.m_nImportSource;
}

bool RunOutlookImport(CPhoneBookDlg& page) {
  if (!page.Store()) return false;
  COutlookImportDlg dlg(nullptr, *page.Store(), CreateContactSource());
  return dlg.Run() == 1;
}

}  // namespace

void InstallPbDialogs() {
  CPhoneBookDlg::Dialogs& hooks = CPhoneBookDlg::DialogHooks();
  // A hook is filled only while empty, so calling this again changes nothing.
  if (!hooks.edit) hooks.edit = &RunEdit;
  if (!hooks.pickNumber) hooks.pickNumber = &PickNumber;
  if (!hooks.find) hooks.find = &RunFind;
  if (!hooks.groups) hooks.groups = &RunGroups;
  if (!hooks.transfer) hooks.transfer = &RunTransfer;
  if (!hooks.importSource) hooks.importSource = &RunImportSource;
  if (!hooks.outlookImport) hooks.outlookImport = &RunOutlookImport;
}

void RunPbSaveNumberDlg(wxWindow* parent, const platform::WString& number) {
  CPhoneBookDlg* page = g_pMainDlg ? g_pMainDlg->m_pPhonebookPage : nullptr;
  CPbSaveNumberDlg dlg(parent, number, page);
  dlg.Run();
}
