#include "ui/TransparentStatic.h"

CTransparentStatic::CTransparentStatic(wxWindow* parent, wxWindowID id, const wxString& text,
                                       const wxPoint& pos, const wxSize& size, long style)
    : wxStaticText(parent, id, text, pos, size, style | wxST_NO_AUTORESIZE) {
  // A GTK label has no window of its own: the parent's painting shows
  // through; the erase is dropped for ports that would clear it.
  Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
  (void)m_nReserved;
}
