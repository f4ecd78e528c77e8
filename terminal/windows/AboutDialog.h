#pragma once
// Dialog 128: the program's name, its version text and a line of text. At
// start-up it shows while the settings load (the splash); as the About box
// it stays until a mouse click or a key.

#include <wx/dialog.h>

#include <string>

namespace terminal {

class AboutDialog : public wxDialog {
 public:
  AboutDialog(wxWindow* parent, const std::string& text);
  // The About box: modal until a click or a key.
  void RunUntilClick();
};

// The version text ('vers' 1's short version string).
const char* ProgramVersion();

}  // namespace terminal
