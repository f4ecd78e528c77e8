#pragma once
// Dialog 260: a received file's name exists in the download folder. Items:
// 1 New name, 2 Skip, 3 Overwrite.

#include <wx/dialog.h>

#include <string>

namespace terminal {

class ClashDialog : public wxDialog {
 public:
  ClashDialog(wxWindow* parent, const std::string& name);
  // 1, 2 or 3; closing the dialog skips.
  int Run();
};

// The clash dialog open now (tests answer it).
ClashDialog* OpenClashDialog();

}  // namespace terminal
