/*
 * Paints a menu bar button in layers: the kept background or the face, then the edge, then the
 * label. DrawItem first copies the window's state into the drawing flags, so the pressed look
 * follows the open menu and not the mouse button.
 */
#include "ui/MenuBarButton.h"

#include <wx/dcmemory.h>

#include "ui/SkinDraw.h"
#include "ui/SkinEvents.h"

void CMenuBarButton::DrawItem(wxDC& dc) {
  wxRect item(GetClientSize());
  m_disabled = !IsEnabled();
  m_pressed = m_menuOpen;
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  if (m_transparent) {
    // The parent's background is painted once and kept until the button's size changes; the 1x1
    // minimum keeps the bitmap valid for an empty client area.
    if (!m_background.IsOk() || m_background.GetSize() != item.GetSize()) {
      m_background = wxBitmap(std::max(1, item.width), std::max(1, item.height), 24);
      wxMemoryDC mem(m_background);
      PaintParentBackground(this, mem);
    }
    dc.DrawBitmap(m_background, 0, 0, false);
  } else {
    PaintFace(dc, item);
  }
  if (m_pressed || m_hover) PaintEdge(dc, item);
  wxString label = GetLabel();
  if (label.empty()) return;
  wxRect text = item;
  if (m_pressed) text.Offset(1, 1);
  dc.SetFont(GetFont());
  dc.SetTextForeground(ToWx(m_hover || m_pressed ? m_hoverText : m_normalText));
  dc.DrawLabel(label, text, wxALIGN_CENTER);
}
