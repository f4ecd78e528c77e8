/*
 * Lays out, paints and selects tabs in a single row, and holds the fill and frame helpers that the
 * header control also uses. GetItemRect computes tab positions from the text widths on demand, so
 * painting and click tests agree without a stored layout. Render paints the background, then
 * either the plain frame and tabs or the virtual painting methods, depending on the draw style. A
 * click goes through SetCurSel and is then announced as a page change; selecting from code sends
 * no event.
 */
#include "ui/SkinTabCtrl.h"

#include <wx/bookctrl.h>
#include <wx/dcbuffer.h>
#include <wx/notebook.h>
#include <wx/settings.h>

#include "ui/SkinDraw.h"

void FillSolid(wxDC& dc, const ui::Rect& r, COLORREF colour) {
  if (r.IsEmpty()) return;
  // Without a pen the rectangle is pure fill, so no outline in another colour appears around it.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ToWx(colour)));
  dc.DrawRectangle(ToWx(r));
}

void Draw3dRect(wxDC& dc, const ui::Rect& r, COLORREF tl, COLORREF br) {
  // The top and left lines stop one pixel short, which leaves the top right and bottom left
  // corners to the second colour.
  FillSolid(dc, {r.left, r.top, r.right - 1, r.top + 1}, tl);
  FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, tl);
  FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, br);
  FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, br);
}

CSkinTabCtrl::CSkinTabCtrl(int drawStyle) : m_bkColour(kNoColour), m_drawStyle(drawStyle) {
  // An unknown style becomes 0 here, whereas SetDrawStyle refuses it and keeps the current one.
  if (m_drawStyle < 0 || m_drawStyle > 2) m_drawStyle = 0;
}

bool CSkinTabCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
  if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE)) return false;
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CSkinTabCtrl::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CSkinTabCtrl::OnClick, this);
  return true;
}

void CSkinTabCtrl::SetBkColor(COLORREF c) {
  m_bkColour = c;
  // The colour may be set before Create, when there is no window to refresh yet.
  if (GetHandle()) Refresh();
}

bool CSkinTabCtrl::SetDrawStyle(int style) {
  if (style < 0 || style > 2) return false;
  m_drawStyle = style;
  if (GetHandle()) Refresh();
  return true;
}

int CSkinTabCtrl::InsertItem(int index, const wxString& text, int image) {
  index = std::clamp(index, 0, GetItemCount());
  m_items.insert(m_items.begin() + index, {text, image});
  // The first tab becomes the selection. Later, a tab inserted at or before the selected one
  // shifts the index so the same tab stays selected: selection 1 becomes 2 after an insert at 0.
  if (m_sel < 0) m_sel = 0;
  else if (index <= m_sel && GetItemCount() > 1) ++m_sel;
  Refresh();
  return index;
}

int CSkinTabCtrl::SetCurSel(int index) {
  int old = m_sel;
  // A result of -1 means either a refused index or that nothing was selected before.
  if (index < 0 || index >= GetItemCount()) return -1;
  m_sel = index;
  Refresh();
  return old;
}

int CSkinTabCtrl::TabHeight() const { return GetCharHeight() + 8; }

ui::Rect CSkinTabCtrl::GetItemRect(int index) const {
  int x = 2;
  for (int i = 0; i < GetItemCount(); ++i) {
    // A tab is its text plus 20, and 19 more when it has an image and a list is set. Texts 40 and
    // 30 wide without images give tabs at 2..62 and 62..112.
    int w = GetTextExtent(m_items[i].text).x + 20 + (m_images && m_items[i].image >= 0 ? 19 : 0);
    if (i == index) return {x, 2, x + w, 2 + TabHeight()};
    x += w;
  }
  return {};
}

ui::Rect CSkinTabCtrl::DisplayRect() const {
  wxSize s = GetClientSize();
  return {0, 2 + TabHeight(), s.x, s.y};
}

COLORREF CSkinTabCtrl::TabFillColor(bool) const {
  return FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}
COLORREF CSkinTabCtrl::TabTextColor(bool) const {
  return FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
}
void CSkinTabCtrl::DrawItem(wxDC&, const TabDrawItem&) {}
void CSkinTabCtrl::PaintFrame(wxDC&, const ui::Rect&) {}
void CSkinTabCtrl::PaintTabEdges(wxDC&, const TabDrawItem&) {}

void CSkinTabCtrl::PaintBackground(wxDC& dc) {
  COLORREF c = m_bkColour == kNoColour
                   ? FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))
                   : m_bkColour;
  wxSize s = GetClientSize();
  FillSolid(dc, {0, 0, s.x, s.y}, c);
}

void CSkinTabCtrl::Render(wxDC& dc) {
  PaintBackground(dc);
  dc.SetFont(GetFont());
  ui::Rect display = DisplayRect();
  if (m_drawStyle != 2) {
    // The plain look: a raised frame and flat tabs, or the owner's tabs.
    COLORREF light = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
    COLORREF dark = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    // The frame starts 2 pixels above the page area, so the tabs, drawn afterwards, cover its top
    // line where they stand.
    Draw3dRect(dc, {display.left, display.top - 2, display.right, display.bottom}, light, dark);
    for (int i = 0; i < GetItemCount(); ++i) {
      TabDrawItem d{i, i == m_sel, GetItemRect(i)};
      if (OwnerDrawn()) {
        DrawItem(dc, d);
      } else {
        // The qualified calls bypass overrides, so the plain look keeps the base class colours
        // even in a derived control.
        FillSolid(dc, d.rect, CSkinTabCtrl::TabFillColor(d.selected));
        Draw3dRect(dc, d.rect, light, dark);
        dc.SetTextForeground(ToWx(CSkinTabCtrl::TabTextColor(d.selected)));
        dc.DrawLabel(m_items[i].text, ToWx(d.rect), wxALIGN_CENTER);
      }
    }
    return;
  }
  PaintFrame(dc, {display.left, display.top - 2, display.right, display.bottom});
  if (GetItemCount() == 0) return;
  // Going from right to left lets a tab paint over its right neighbour wherever their drawing
  // overlaps. The selected tab comes last, on top of them all.
  for (int i = GetItemCount() - 1; i >= 0; --i) {
    if (i == m_sel) continue;
    ui::Rect r = GetItemRect(i);
    // With a tab height of 24, the frame starts at y = 24 and unselected tabs span 2..24, ending
    // at its edge. The selected one spans 0..28, standing taller and covering the frame line below
    // it.
    r.bottom -= 2;
    TabDrawItem d{i, false, r};
    DrawItem(dc, d);
    PaintTabEdges(dc, d);
  }
  if (m_sel >= 0) {
    ui::Rect r = GetItemRect(m_sel);
    r.bottom += 2;
    r.top -= 2;
    TabDrawItem d{m_sel, true, r};
    DrawItem(dc, d);
    PaintTabEdges(dc, d);
  }
}

void CSkinTabCtrl::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Render(dc);
}

void CSkinTabCtrl::OnClick(wxMouseEvent& e) {
  for (int i = 0; i < GetItemCount(); ++i) {
    if (!GetItemRect(i).Contains(e.GetPosition().x, e.GetPosition().y) || i == m_sel) continue;
    // Selects before sending, so a handler that asks GetCurSel already gets the new tab.
    int old = SetCurSel(i);
    wxBookCtrlEvent changed(wxEVT_NOTEBOOK_PAGE_CHANGED, GetId(), i, old);
    changed.SetEventObject(this);
    ProcessWindowEvent(changed);
    break;
  }
  // Skipping leaves the click to the default handling as well.
  e.Skip();
}
