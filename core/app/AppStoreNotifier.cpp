/*
 * Turns the stores' notices into message boxes. Each text is wrapped in a closure that runs
 * directly on the user-interface thread, where the box holds the caller until it is closed, or is
 * posted there from another thread.
 */
#include "core/app/AppStoreNotifier.h"

#include <wx/msgdlg.h>

#include "core/app/DashboardApp.h"
#include "core/settings/LanguageResources.h"
#include "platform/win32/UiThread.h"

using platform::W;
using platform::WString;

CAppStoreNotifier& CAppStoreNotifier::Instance() {
  static CAppStoreNotifier instance;
  return instance;
}

void CAppStoreNotifier::Show(WString text) {
  // The closure owns its text, because a posted one may run after this call has returned.
  auto show = [text = std::move(text)] { AppMessageBox(text, wxOK); };
  if (platform::UiThread().IsUiThread()) show();
  else platform::UiThread().Post(show);
}

void CAppStoreNotifier::ShowText(const WString& text, StoreBox box) {
  // This route gets a caption from DoMessageBox; the other kinds call wx directly with an empty
  // one.
  if (box == StoreBox::SystemModal) {
    Show(text);
    return;
  }
  // The message page's notice is a plain box: no caption, an OK button.
  auto show = [message = wxString::FromUTF8(platform::WideToUtf8(text))] {
    wxMessageBox(message, wxString(), wxOK);
  };
  if (platform::UiThread().IsUiThread()) show();
  else platform::UiThread().Post(show);
}

void CAppStoreNotifier::ShowLangMessage(int id) { Show(LangString(static_cast<uint32_t>(id))); }

void CAppStoreNotifier::FileKeptAside(const std::string& path, const std::string& keptAs,
                                      const std::string& reason) {
  // An empty keptAs means the move failed. CStoreFile then refuses to write, hence the warning
  // that changes last only until the program ends.
  if (keptAs.empty()) {
    Show(W("The data file " + path + " could not be read (" + reason +
           ") and could not be moved aside. It is left as it is; changes are kept only until the "
           "program ends."));
  } else {
    Show(W("The data file " + path + " could not be read whole (" + reason + "). It was kept as " +
           keptAs + "; the program goes on with what could be read."));
  }
}

void CAppStoreNotifier::SaveFailed(const std::string& path, const std::string& error) {
  Show(W("The data file " + path + " could not be saved: " + error));
}
