/*
 * Builds modal dialogs as one column of controls whose window ids are the item numbers, so a value
 * can be read back by number after the run. A caller constructs the dialog, adds its rows, calls
 * Finish to append the buttons and fit the window, then Run, and reads the items while the object
 * still exists. Text is Mac Roman for the callers and Unicode in the controls. A file-level
 * pointer names the innermost dialog running.
 */
#include "terminal/windows/ItemDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "terminal/mac/PString.h"

namespace terminal {

namespace {
ItemDialog* gOpen = nullptr;
}

ItemDialog* OpenItemDialog() { return gOpen; }

ItemDialog::ItemDialog(wxWindow* parent, int number, const wxString& title, const wxString& heading)
    : wxDialog(parent, wxID_ANY, title), number_(number) {
  SetName(wxString::Format("dialog%d", number));
  column_ = new wxBoxSizer(wxVERTICAL);
  if (!heading.empty()) column_->Add(new wxStaticText(this, wxID_ANY, heading), 0, wxALL, 6);
}

void ItemDialog::Row(const wxString& label, wxWindow* control) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  if (!label.empty()) row->Add(new wxStaticText(this, wxID_ANY, label), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  row->Add(control, label.empty() ? 1 : 0, wxALIGN_CENTER_VERTICAL);
  column_->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 6);
}

void ItemDialog::AddCheck(int item, const wxString& label, bool value) {
  auto* c = new wxCheckBox(this, item, label);
  c->SetValue(value);
  Row({}, c);
}

// A radio that starts a group collects the radios added after it without the flag, so the members
// of a group must be added in a row.
void ItemDialog::AddRadio(int item, const wxString& label, bool value, bool firstOfGroup) {
  auto* r = new wxRadioButton(this, item, label, wxDefaultPosition, wxDefaultSize, firstOfGroup ? wxRB_GROUP : 0);
  r->SetValue(value);
  Row({}, r);
}

void ItemDialog::AddText(int item, const wxString& label, const std::string& macText) {
  auto* t = new wxTextCtrl(this, item, wxString::FromUTF8(MacRomanToUtf8(macText)), wxDefaultPosition,
                           wxSize(180, -1));
  Row(label, t);
}

// The current value is 1-based, so 3 selects wx index 2; a value outside the list, such as 0,
// selects nothing, and choice() then gives 0.
void ItemDialog::AddChoice(int item, const wxString& label, const std::vector<wxString>& choices, int current) {
  auto* c = new wxChoice(this, item);
  for (const wxString& s : choices) c->Append(s);
  if (current >= 1 && current <= static_cast<int>(choices.size())) c->SetSelection(current - 1);
  Row(label, c);
}

void ItemDialog::AddNote(const wxString& text) { column_->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALL, 6); }

void ItemDialog::AddButton(int item, const wxString& label, std::function<void()> action) {
  auto* b = new wxButton(this, item, label);
  b->Bind(wxEVT_BUTTON, [action = std::move(action)](wxCommandEvent&) { action(); });
  Row({}, b);
}

void ItemDialog::Finish(const wxString& okLabel, const wxString& cancelLabel) {
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* cancel = cancelLabel.empty() ? nullptr : new wxButton(this, 2, cancelLabel);
  auto* ok = new wxButton(this, 1, okLabel);
  ok->SetDefault();
  if (cancel) buttons->Add(cancel, 0, wxRIGHT, 8);
  buttons->Add(ok);
  column_->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  // The dialog takes over the sizer here and is sized to the rows already in it, so rows belong
  // before Finish.
  SetSizerAndFit(column_);
  SetAffirmativeId(1);
  // With no Cancel button Escape presses OK, and that passes through onOk as well.
  SetEscapeId(cancel ? 2 : 1);
  ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // onOk is looked up at the click, so a caller can set it after Finish.
    if (!onOk || onOk(*this)) EndModal(1);
  });
  if (cancel) cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(2); });
}

bool AlertDialog(wxWindow* parent, int number, const wxString& text, bool withCancel) {
  ItemDialog d(parent, number, "Serivue");
  d.AddNote(text);
  d.Finish("OK", withCancel ? "Cancel" : "");
  return d.Run() == 1;
}

int ItemDialog::Run() {
  // An alert can run inside a running dialog, so the outer pointer is kept and put back when the
  // inner one closes.
  ItemDialog* outer = gOpen;
  gOpen = this;
  const int result = ShowModal();
  gOpen = outer;
  return result == 1 ? 1 : 2;
}

bool ItemDialog::check(int item) const {
  if (auto* c = dynamic_cast<wxCheckBox*>(FindWindow(item))) return c->GetValue();
  if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(item))) return r->GetValue();
  return false;
}

std::string ItemDialog::text(int item) const {
  auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(item));
  return t ? Utf8ToMacRoman(t->GetValue().utf8_string()) : std::string();
}

void ItemDialog::setText(int item, const std::string& macText) {
  if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(item))) t->SetValue(wxString::FromUTF8(MacRomanToUtf8(macText)));
}

int ItemDialog::choice(int item) const {
  auto* c = dynamic_cast<wxChoice*>(FindWindow(item));
  // wxNOT_FOUND is -1, so no selection comes out as 0, the same answer as for an item that is no
  // popup.
  return c ? c->GetSelection() + 1 : 0;
}

}  // namespace terminal
