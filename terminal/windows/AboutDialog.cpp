/*
 * Builds the small box with the program's name, version and one line of text; RunUntilClick shows
 * it modally, while other callers can show it without waiting.
 */
#include "terminal/windows/AboutDialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "terminal/mac/PString.h"

namespace terminal {

const char* ProgramVersion() { return "1.0"; }

AboutDialog::AboutDialog(wxWindow* parent, const std::string& text)
    : wxDialog(parent, wxID_ANY, "Serivue", wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE) {
  SetName("dialog128");
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* name = new wxStaticText(this, 2, "Serivue");
  name->SetFont(name->GetFont().Scaled(1.6f).Bold());
  column->Add(name, 0, wxALL | wxALIGN_CENTER, 12);
  column->Add(new wxStaticText(this, 3, wxString("Version ") + ProgramVersion()), 0,
              wxLEFT | wxRIGHT | wxALIGN_CENTER, 12);
  column->Add(new wxStaticText(this, 4, wxString::FromUTF8(MacRomanToUtf8(text))), 0, wxALL | wxALIGN_CENTER, 12);
  SetSizerAndFit(column);
  CentreOnScreen();
}

void AboutDialog::RunUntilClick() {
  const auto end = [this](wxEvent&) {
    // A further click or key may arrive when the modal loop is already over.
    if (IsModal()) EndModal(wxID_OK);
  };
  Bind(wxEVT_LEFT_DOWN, end);
  Bind(wxEVT_CHAR_HOOK, end);
  // The texts get their own mouse events, so a click on one would not reach the dialog.
  for (wxWindow* child : GetChildren()) child->Bind(wxEVT_LEFT_DOWN, end);
  ShowModal();
}

}  // namespace terminal
