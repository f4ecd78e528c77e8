#pragma once
// An edit field that takes only the characters of phone numbers: one dial
// string (digits, '*', '#', '+') in dial mode, a list of numbers (digits,
// ';', '+', copy and paste) otherwise. Other characters are dropped quietly.

#include <wx/textctrl.h>

class CNumberEdit : public wxTextCtrl {
 public:
  CNumberEdit(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
              const wxSize& size, long style = 0);
  bool m_bDialMode = false;

 private:
  void OnChar(wxKeyEvent& e);
};
