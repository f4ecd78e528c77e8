/*
 * Gives the transfer engine its user interface on wx. Titles, item texts and bar values are stored
 * in model_ first, then an open window is told to redraw from it, so updates are kept even with no
 * window. Input travels the other way by polling: PumpEvents lets wx run its handlers, then takes
 * what the window has noted. The choosers and the clash dialog are modal and block until answered.
 */
#include "terminal/transfer/windows/WxTransferHost.h"

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/utils.h>

#include "terminal/transfer/windows/ClashDialog.h"
#include "terminal/transfer/windows/TransferWindow.h"

namespace terminal {

WxTransferHost::WxTransferHost(wxWindow* parent, PrefsRec& prefs) : parent_(parent), prefs_(prefs) {}

// The window refers to model_ and its move callback captures this host, so it is told to close
// before the host goes.
WxTransferHost::~WxTransferHost() { CloseTransferWindow(); }

void WxTransferHost::OpenTransferWindow(const std::string& title, const std::string& sendNote) {
  // Opening again replaces the old window instead of leaving two on screen.
  CloseTransferWindow();
  model_.Open(title, sendNote);
  window_ = new TransferWindow(parent_, model_, [this](wxPoint p) {
    prefs_.set_transferWindowPosV(static_cast<int16_t>(p.y));
    prefs_.set_transferWindowPosH(static_cast<int16_t>(p.x));
    if (prefsChanged) prefsChanged();
  });
  // The stored position only when the title bar lands on a screen.
  const wxPoint stored(prefs_.transferWindowPosH(), prefs_.transferWindowPosV());
  // 0,0 stands for no stored position. Otherwise a point just inside the corner is tested: for
  // 100,50 that is 120,55. If no display holds it, the window is centred.
  if ((stored.x != 0 || stored.y != 0) && wxDisplay::GetFromPoint(stored + wxPoint(20, 5)) != wxNOT_FOUND) {
    window_->Move(stored);
  } else {
    window_->CentreOnScreen();
  }
  window_->Show();
  window_->Raise();
}

// Harmless to repeat. Destroy may put off the actual deletion, so window_ is cleared at once to
// stop further use.
void WxTransferHost::CloseTransferWindow() {
  model_.Close();
  if (window_) window_->Destroy();
  window_ = nullptr;
}

void WxTransferHost::SetTransferTitle(const std::string& title) {
  model_.setTitle(title);
  if (window_) window_->ShowModel();
}

void WxTransferHost::SetTransferItem(int item, const std::string& text) {
  model_.setItem(item, text);
  if (window_) window_->ShowModel();
}

void WxTransferHost::SetTransferBar(int64_t bytes, int64_t total) {
  model_.setBar(bytes, total);
  if (window_) window_->ShowModel();
}

void WxTransferHost::TerminalLine(const std::string& text) {
  if (terminalLine) terminalLine(text);
}

void WxTransferHost::TerminalBytes(const uint8_t* bytes, size_t n) {
  if (terminalBytes) terminalBytes(bytes, n);
}

TransferEvents WxTransferHost::PumpEvents() {
  // The true argument makes a nested call return quietly instead of asserting. window_ is tested
  // after this, since handlers run here could close the window.
  if (wxTheApp) wxTheApp->Yield(true);
  TransferEvents events;
  if (window_) {
    events.cancel = window_->TakeCancel();
    events.digit = window_->TakeDigit();
  }
  return events;
}

void WxTransferHost::Beep() { wxBell(); }

int WxTransferHost::AskClash(const std::string& name) {
  // The transfer window, when open, is the parent, which keeps the question above it.
  ClashDialog dialog(window_ ? static_cast<wxWindow*>(window_) : parent_, name);
  return dialog.Run();
}

bool WxTransferHost::ChooseDownloadFolder(std::string& folder) {
  wxDirDialog dialog(parent_, "Download folder:", wxString::FromUTF8(folder));
  // On cancel the caller's folder is left as it was.
  if (dialog.ShowModal() != wxID_OK) return false;
  folder = dialog.GetPath().utf8_string();
  return true;
}

std::vector<std::string> WxTransferHost::ChooseSendFiles(bool many, bool textOnly) {
  long style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  if (many) style |= wxFD_MULTIPLE;
  wxFileDialog dialog(parent_, "Send", wxEmptyString, wxEmptyString,
                      textOnly ? "Text files (*.txt)|*.txt|All files|*" : "All files|*", style);
  std::vector<std::string> chosen;
  if (dialog.ShowModal() != wxID_OK) return chosen;
  wxArrayString paths;
  dialog.GetPaths(paths);
  for (const auto& p : paths) chosen.push_back(p.utf8_string());
  return chosen;
}

bool WxTransferHost::OptionKeyDown() { return wxGetKeyState(WXK_ALT); }

}  // namespace terminal
