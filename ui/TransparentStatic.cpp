/*
 * Paints a label in two layers through a buffered DC, the parent's background first and the text
 * over it.
 */
#include "ui/TransparentStatic.h"

#include <wx/dcbuffer.h>

#include "ui/SkinEvents.h"

CTransparentStatic::CTransparentStatic(wxWindow* parent, wxWindowID id, const wxString& text,
                                       const wxPoint& pos, const wxSize& size, long style)
    : wxControl(parent, id, pos, size, style | wxBORDER_NONE) {
  SetLabel(text);
  // wxAutoBufferedPaintDC needs this style, which also keeps the system from erasing the
  // background before the paint.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CTransparentStatic::OnPaint, this);
  (void)m_nReserved;
}

wxSize CTransparentStatic::DoGetBestSize() const { return GetTextExtent(GetLabel()); }

void CTransparentStatic::Render(wxDC& dc) {
  PaintParentBackground(this, dc);
  dc.SetFont(GetFont());
  dc.SetTextForeground(TextColour());
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // Left is the fallback, as wxALIGN_LEFT is 0 and cannot be tested as a flag.
  int align = HasFlag(wxALIGN_CENTRE_HORIZONTAL) ? wxALIGN_CENTRE_HORIZONTAL
              : HasFlag(wxALIGN_RIGHT)           ? wxALIGN_RIGHT
                                                 : wxALIGN_LEFT;
  dc.DrawLabel(GetLabel(), wxRect(GetClientSize()), align | wxALIGN_TOP);
}

void CTransparentStatic::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Render(dc);
}
