/*
 * Hands a file transfer's callbacks to the session and the window: text and bytes go to the
 * terminal, sounds and menu changes to the window, and changed settings only set a flag.
 */
#include "terminal/windows/TermTransferHost.h"

#include "terminal/files/HelperApp.h"
#include "terminal/session/TermSession.h"
#include "terminal/windows/TermWindow.h"

namespace terminal {

TermTransferHost::TermTransferHost(TermWindow& window, TermSession& session)
    : WxTransferHost(&window, session.settings().prefs), window_(window), session_(session) {}

void TermTransferHost::TerminalLine(const std::string& text) { session_.TerminalLine(text); }

void TermTransferHost::TerminalBytes(const uint8_t* bytes, size_t n) { session_.ShowReceived(bytes, n); }

bool TermTransferHost::InBackground() { return session_.inBackground(); }

bool TermTransferHost::PlaySound(int n) { return window_.playSound(n); }

void TermTransferHost::SetFileMenuText(int item, const std::string& text) { window_.setFileMenuText(item, text); }

// This flag sits in the settings themselves, apart from the session's settingsChanged that
// PrefsChanged sets.
void TermTransferHost::EntryChanged() { session_.settings().entryChanged = true; }

void TermTransferHost::PrefsChanged() { session_.settingsChanged = true; }

// The argument is ignored: the menus are adjusted again for either value.
void TermTransferHost::TransferEvent(bool) { window_.adjustMenus(); }

void TermTransferHost::OpenWithHelper(const std::string& path) {
  // A helper program of the file's extension, when there is one; a failure
  // is reported and the file stays as it is.
  std::string why;
  const int err = OpenWithHelperApp(session_.prefsFolder(), session_.settings().ReadList(450), path, "", &why);
  // Code -43 passes in silence like 0; any other value, positive or negative, is reported.
  if (err != 0 && err != -43) session_.reportErrorIndexed(err, 16);
}

}  // namespace terminal
