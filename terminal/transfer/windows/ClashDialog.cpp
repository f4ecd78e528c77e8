/*
 * Asks what to do with a received file whose name is taken: the button ids serve as the modal
 * results, and while Run blocks in the dialog's own event loop, g_open lets code called from that
 * loop find the dialog.
 */
#include "terminal/transfer/windows/ClashDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace terminal {

namespace {
ClashDialog* g_open = nullptr;
}

ClashDialog* OpenClashDialog() { return g_open; }

ClashDialog::ClashDialog(wxWindow* parent, const std::string& name)
    : wxDialog(parent, 260, "File Exists") {
  auto* column = new wxBoxSizer(wxVERTICAL);
  const wxString text = wxString::FromUTF8("A file named \u201C" + name +
                                          "\u201D is already in the download folder.");
  column->Add(new wxStaticText(this, 4, text),
              0, wxALL, 12);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  const std::pair<int, const char*> choices[] = {{1, "New Name"}, {2, "Skip"}, {3, "Overwrite"}};
  for (const auto& [id, label] : choices) {
    buttons->Add(new wxButton(this, id, label), 0, wxLEFT, 8);
    Bind(wxEVT_BUTTON, [this, id = id](wxCommandEvent&) { EndModal(id); }, id);
  }
  column->Add(buttons, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(column);
  SetEscapeId(2);
  SetAffirmativeId(1);
}

int ClashDialog::Run() {
  g_open = this;
  const int r = ShowModal();
  g_open = nullptr;
  // A result outside 1 to 3 counts as Skip, so an unexpected way out never overwrites the existing
  // file.
  return r >= 1 && r <= 3 ? r : 2;
}

}  // namespace terminal
