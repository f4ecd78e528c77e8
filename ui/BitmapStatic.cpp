/*
 * Paints a label from a pack bitmap, or from the parent's background when no bitmap is loaded,
 * with left-aligned text on top. SetText repaints at once, while SetBitmap only stores the
 * picture, so a caller that changes just the bitmap has to refresh the control.
 */
#include "ui/BitmapStatic.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>

#include "ui/SkinDraw.h"
#include "ui/SkinEvents.h"
#include "ui/UiEnvironment.h"

CBitmapStatic::CBitmapStatic(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CBitmapStatic::OnPaint, this);
}

bool CBitmapStatic::SetBitmap(unsigned id) {
  m_bitmapId = id;
  m_bitmap = wxBitmap();
  m_width = m_height = 0;
  std::string path = UiEnv().BitmapPath(static_cast<int>(id));
  if (path.empty()) return false;
  EnsureImageHandlers();
  wxLogNull quiet;
  wxImage img;
  if (!img.LoadFile(wxString::FromUTF8(path))) return false;
  m_bitmap = wxBitmap(img, 24);
  m_width = m_bitmap.GetWidth();
  m_height = m_bitmap.GetHeight();
  return true;
}

void CBitmapStatic::SetText(const platform::WString& text) {
  m_text = text;
  Refresh();
  // Paints now, without waiting for the event loop, so a status shows even while the caller stays
  // busy.
  Update();
}

void CBitmapStatic::SetTextA(const std::string& text) { SetText(platform::AnsiToWide(text)); }

// Two line breaks make three lines and a box 48 pixels high, whatever the font.
wxRect CBitmapStatic::TextBox() const {
  int lines = 1 + static_cast<int>(std::count(m_text.begin(), m_text.end(), u'\n'));
  return wxRect(0, 0, GetClientSize().x, 16 * lines);
}

void CBitmapStatic::Render(wxDC& dc) {
  if (m_bitmap.IsOk()) dc.DrawBitmap(m_bitmap, 0, 0, false);
  else PaintParentBackground(this, dc);
  if (m_text.empty()) return;
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetFont(GetFont());
  // Text wider or taller than the box is cut off.
  wxDCClipper clip(dc, TextBox());
  dc.DrawLabel(ToWx(m_text), TextBox(), wxALIGN_LEFT | wxALIGN_TOP);
}

void CBitmapStatic::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Render(dc);
}
