#pragma once
// The compose dialog's text box: a typed character is dropped once the text
// is at its limit (325 characters when it holds one above U+00FF, else 775);
// control keys, backspace, copy and paste pass.

#include <wx/textctrl.h>

class CSmsEdit : public wxTextCtrl {
 public:
  CSmsEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

 private:
  void OnChar(wxKeyEvent& e);
};
