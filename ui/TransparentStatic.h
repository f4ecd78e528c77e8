#pragma once
// A label that never paints a background of its own, so the dialog's
// background bitmap shows through its text.

#include <wx/stattext.h>

class CTransparentStatic : public wxStaticText {
 public:
  CTransparentStatic(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                     const wxSize& size, long style = 0);

 private:
  int m_nReserved = 0;
};
