// Phonebook part's page of the main window: the phonebook page joins the tab
// container with the application's phonebook store and reads the modem's
// phonebook over the main window's port; the save-number dialog.

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "core/app/DashboardApp.h"
#include "core/app/steps/SceneTimers.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/mainwindow/MainWindowLogic.h"
#include "core/windows/DashboardDlg.h"
#include "core/windows/PageSteps.h"
#include "core/windows/TabDialog.h"
#include "core/windows/TabedDialog.h"
#include "messages/windows/SmsDlg.h"
#include "messages/windows/SmsEditDlg.h"
#include "phonebook/windows/PbDialogs.h"
#include "ui/HoverButton.h"
#include "phonebook/windows/PhoneBookDlg.h"
#include "ui/UiEnvironment.h"

namespace {

using scene::After;

// The phonebook page's pictures for --screenshots: the PC view, then the
// device memory (read first when the start-up read did not run).
void AddPageScenes() {
  auto scene = [](int view) {
    return [view](CDashboardDlg& main, std::function<void(wxWindow*)> shot) {
      CPhoneBookDlg* page = main.m_pPhonebookPage;
      if (!page || !main.TabDialog()) return shot(nullptr);
      main.TabDialog()->OnCommand(0, main.TabDialog()->Button(CTabDialog::kBtnPhonebook));
      page->SelectView(view);
      After(600, [&main, shot] { shot(&main); });
    };
  };
  CDashboardDlg::AddScreenshotScene({"phonebook-pc", scene(CPhoneBookDlg::kViewPc)});
  CDashboardDlg::AddScreenshotScene({"phonebook-device", scene(CPhoneBookDlg::kViewDevice)});
}

}  // namespace

CTabedDialog* CreatePhonebookPage(wxWindow* container, CPhoneBookDlg** typed) {
  *typed = nullptr;
  auto* main = dynamic_cast<CDashboardDlg*>(wxGetTopLevelParent(container));
  if (!main) return new CPlaceholderPage(CPhoneBookDlg::kTemplate, container, u"Phonebook");
  CPhoneBookDlg::Host host;
  host.store = [main]() -> CPbData* {
    if (auto* app = dynamic_cast<CDashboardApp*>(wxTheApp); app && app->GetPhonebookStore())
      return app->GetPhonebookStore();
    return main->m_pPbData;
  };
  host.port = main->m_pPort;
  host.dispatcher = &g_AtDispatcher;
  host.ringing = [main] { return main->Logic().m_bIncomingCall.load() != 0; };
  host.callBusy = [main] { return main->Logic().m_bIncomingCall.load() != 0; };
  host.deviceState = [main] { return int(main->Logic().Pin().m_nPinState.load()); };
  // The call page dials; the dial modes reach it once it takes them.
  host.dial = [main](const platform::WString& number, int) {
    if (main->TabDialog()) main->TabDialog()->OnDialRequest(number);
  };
  host.compose = [main](wxWindow* parent, const platform::WString& recipients) {
    if (!main->m_pSmsPage) return;
    CSmsEditDlg dlg(parent, main->m_pSmsPage->DialogContext(), recipients, u"", 0);
    dlg.DoModal();
  };
  InstallPbDialogs();
  auto* page = new CPhoneBookDlg(container, std::move(host));
  *typed = page;
  static const bool scenes = (AddPageScenes(), true);
  (void)scenes;
  return page;
}

void PhonebookPageReadDeviceContacts(CPhoneBookDlg* page) {
  if (!page) return;
  page->ReadDeviceContacts(0);
  page->UpdateTreeCounts(page->m_hMemItem, 1);
}

void RunPbSaveNumberDialog(wxWindow* parent, const platform::WString& number) {
  RunPbSaveNumberDlg(parent, number);
}
