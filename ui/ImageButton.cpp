/*
 * Picks the face picture; a press shifts it only while hovering.
 */
#include "ui/ImageButton.h"

void CImageButton::PaintFace(wxDC& dc, const wxRect&) {
  if (m_hover) {
    if (m_pressed) m_hoverImage.Draw(&dc, 1, 1);
    else m_hoverImage.Draw(&dc, 0, 0);
  } else {
    m_normalImage.Draw(&dc, 0, 0);
  }
}
