#pragma once
// A label that paints no background of its own: the dialog's background
// bitmap shows through its text. It is a window of its own (a GTK label has
// none), so that labels built on it can take clicks.

#include <wx/control.h>

class CTransparentStatic : public wxControl {
 public:
  CTransparentStatic(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                     const wxSize& size, long style = 0);
  void Render(wxDC& dc);

 protected:
  wxSize DoGetBestSize() const override;
  virtual wxColour TextColour() const { return GetForegroundColour(); }

 private:
  void OnPaint(wxPaintEvent&);
  int m_nReserved = 0;
};
