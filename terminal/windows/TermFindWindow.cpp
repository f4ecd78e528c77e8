/*
 * Keeps the shared FindText in step with the text field, runs its searches and stores the window's
 * position in the settings. The text lives in the caller's FindText, so a window built later on
 * the same object opens with it. Button and Enter key both go through findNext.
 */
#include "terminal/windows/TermFindWindow.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "terminal/mac/PString.h"
#include "terminal/session/TermSession.h"

namespace terminal {

TermFindWindow::TermFindWindow(wxWindow* parent, TermSession& session, FindText& find)
    : wxFrame(parent, wxID_ANY, "Find", wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxCLOSE_BOX | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW),
      session_(session),
      find_(find) {
  SetName("dialog350");
  auto* panel = new wxPanel(this);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  text_ = new wxTextCtrl(panel, 2, wxString::FromUTF8(MacRomanToUtf8(find.text())), wxDefaultPosition,
                         wxSize(260, -1), wxTE_PROCESS_ENTER);
  button_ = new wxButton(panel, 1, "Find");
  row->Add(text_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 8);
  row->Add(button_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 8);
  panel->SetSizerAndFit(row);
  SetClientSize(panel->GetBestSize());
  button_->Enable(!find.text().empty());
  // A changed text is a new search: it starts at the top again.
  text_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    find_.setText(Utf8ToMacRoman(text_->GetValue().utf8_string()));
    find_.ResetHit();
    button_->Enable(!find_.text().empty());
  });
  text_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { findNext(); });
  button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { findNext(); });
  PrefsRec& p = session_.settings().prefs;
  // A stored vertical position of 0 counts as none, even with a horizontal one set: (200, 0) is
  // left to the default placement.
  if (p.findWindowPosV() != 0) Move(p.findWindowPosH(), p.findWindowPosV());
  Bind(wxEVT_MOVE, [this](wxMoveEvent& e) {
    e.Skip();
    PrefsRec& prefs = session_.settings().prefs;
    const wxPoint at = GetPosition();
    // Compared with the stored position first, so a move event that reports the place restored
    // above does not mark the settings changed.
    if (at.y != prefs.findWindowPosV() || at.x != prefs.findWindowPosH()) {
      prefs.set_findWindowPosV(static_cast<int16_t>(at.y));
      prefs.set_findWindowPosH(static_cast<int16_t>(at.x));
      session_.settingsChanged = true;
    }
  });
}

bool TermFindWindow::findNext() {
  if (find_.findNext(session_)) return true;
  session_.ui().Beep(6);
  return false;
}

}  // namespace terminal
