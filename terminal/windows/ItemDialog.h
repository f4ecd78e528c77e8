#pragma once
// A settings dialog whose controls carry the dialog's item numbers as their
// window ids: item 1 is OK, item 2 Cancel, the others check boxes, radio
// buttons, text fields and popups (wxChoice) laid out in one column.

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

class wxSizer;

namespace terminal {

class ItemDialog : public wxDialog {
 public:
  ItemDialog(wxWindow* parent, int number, const wxString& title, const wxString& heading = {});

  void AddCheck(int item, const wxString& label, bool value);
  void AddRadio(int item, const wxString& label, bool value, bool firstOfGroup = false);
  void AddText(int item, const wxString& label, const std::string& macText);
  void AddChoice(int item, const wxString& label, const std::vector<wxString>& choices, int current);
  void AddNote(const wxString& text);
  // Adds OK (item 1) and Cancel (item 2; none when `cancel` is empty) and
  // fits the dialog.
  void Finish(const wxString& ok = "OK", const wxString& cancel = "Cancel");
  // Adds a button that runs `action` (the dialog stays open).
  void AddButton(int item, const wxString& label, std::function<void()> action);
  // 1 for OK, 2 for Cancel.
  int Run();

  bool check(int item) const;
  std::string text(int item) const;  // Mac Roman
  void setText(int item, const std::string& macText);
  int choice(int item) const;  // 1-based
  int number() const { return number_; }
  // The column the items are laid out in (for controls of its own).
  wxSizer* column() { return column_; }
  // A validation on OK: false keeps the dialog open.
  std::function<bool(ItemDialog&)> onOk;

 private:
  void Row(const wxString& label, wxWindow* control);
  int number_;
  wxSizer* column_;
};

// The dialog open now (tests drive it).
ItemDialog* OpenItemDialog();

// An alert by its number: the text with OK, or OK and Cancel; true for OK.
bool AlertDialog(wxWindow* parent, int number, const wxString& text, bool withCancel = false);

}  // namespace terminal
