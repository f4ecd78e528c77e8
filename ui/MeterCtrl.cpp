/*
 * Connects the meter model to a window. Text and range changes only reach the model; SetPos then
 * lets the model compare filled width and text with the last repaint and redraws at once if either
 * differs. Render works from the model alone, so it can draw into a DC other than the paint
 * handler's.
 */
#include "ui/MeterCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "ui/SkinDraw.h"

CMeterCtrl::CMeterCtrl() {
  m_barColour = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  m_backColour = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_MENU));
  m_textOverBack = m_barColour;
  m_textOverBar = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

bool CMeterCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
  if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE)) return false;
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CMeterCtrl::OnPaint, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    // Forgets the last painted width, so the next SetPos repaints even if the new size gives the
    // same filled width.
    m_model.OnSize();
    e.Skip();
  });
  return true;
}

int CMeterCtrl::SetPos(int pos) {
  // Without a window there is no client width to measure against, so the model keeps its old
  // position.
  if (GetHandle() == nullptr) return -1;
  bool repaint = false;
  int old = m_model.SetPos(pos, GetClientSize().x, repaint);
  if (repaint) {
    ++m_repaints;
    Refresh();
    Update();
  }
  return old;
}

void CMeterCtrl::Render(wxDC& dc) {
  if (!m_model.Paints()) return;
  wxSize s = GetClientSize();
  // A width of 200 with range 0 to 100 and position 25 gives a split at 50: the bar covers 0 to
  // 49, the rest starts at 50.
  int split = m_model.FilledWidth(s.x);
  wxRect bar(0, 0, split, s.y), rest(split, 0, s.x - split, s.y);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToWx(m_barColour)));
  dc.DrawRectangle(bar);
  dc.SetBrush(wxBrush(ToWx(m_backColour)));
  dc.DrawRectangle(rest);
  if (m_model.Text().empty()) return;
  wxFont font = GetFont();
  font.SetPixelSize(wxSize(0, std::max(1, s.y - 8)));
  dc.SetFont(font);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  wxString text = ToWx(m_model.Text());
  // The same label is laid out over the whole control both times and only the clip differs, so a
  // letter crossing the split changes colour in the middle.
  if (bar.width > 0) {
    wxDCClipper clip(dc, bar);
    dc.SetTextForeground(ToWx(m_textOverBar));
    dc.DrawLabel(text, wxRect(s), wxALIGN_CENTER);
  }
  if (rest.width > 0) {
    wxDCClipper clip(dc, rest);
    dc.SetTextForeground(ToWx(m_textOverBack));
    dc.DrawLabel(text, wxRect(s), wxALIGN_CENTER);
  }
}

void CMeterCtrl::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Render(dc);
}
