/*
 * Draws a row of column headings and turns a press and release on the same item into a column
 * click for the parent. Items store widths, not positions, so painting and hit testing both sum
 * widths from the left. Render passes items flagged ownerDrawn to DrawItem and the others to the
 * platform's renderer; SetSortImage and DrawBorder set that flag. OnMouse keeps the pressed index
 * that Render reads to show an item pushed in.
 */
#include "ui/SkinHeaderCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/listctrl.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "ui/HeaderArrow.h"
#include "ui/SkinDraw.h"
#include "ui/SkinTabCtrl.h"

CSkinHeaderCtrl::CSkinHeaderCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE) {
  // wxAutoBufferedPaintDC in OnPaint needs this style, which also stops the background being
  // erased before a paint.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CSkinHeaderCtrl::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CSkinHeaderCtrl::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CSkinHeaderCtrl::OnMouse, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    Refresh();
    e.Skip();
  });
}

int CSkinHeaderCtrl::InsertItem(int index, const wxString& text, int format, int width) {
  // An index past the end appends and a negative one inserts at the front: with 3 items, 9 becomes
  // 3 and -2 becomes 0.
  index = std::clamp(index, 0, GetItemCount());
  m_items.insert(m_items.begin() + index, {text, format, width});
  Refresh();
  return index;
}

void CSkinHeaderCtrl::SetItemWidth(int index, int width) {
  if (index < 0 || index >= GetItemCount()) return;
  m_items[index].width = width;
  Refresh();
}

int CSkinHeaderCtrl::SetSortImage(int column, bool ascending) {
  int previous = m_sortColumn;
  m_sortColumn = column;
  m_sortAscending = ascending;
  // The flag routes the item to DrawItem, which draws the arrow. It stays set when the sort moves
  // to another column, so the item keeps the flat look.
  if (column >= 0 && column < GetItemCount() && !m_items[column].bitmap) {
    m_items[column].ownerDrawn = true;
    Refresh();
  }
  return previous;
}

void CSkinHeaderCtrl::DrawBorder() {
  m_border = true;
  // Flags the items present now, including those with a bitmap; InsertItem adds later ones with
  // the flag off.
  for (Item& i : m_items) i.ownerDrawn = true;
  Refresh();
}

ui::Rect CSkinHeaderCtrl::GetItemRect(int index) const {
  int x = 0;
  // With widths 100, 60 and 80, item 2 spans x 160 to 240. The index must be valid, as m_items is
  // read unchecked.
  for (int i = 0; i < index; ++i) x += m_items[i].width;
  return {x, 0, x + m_items[index].width, GetClientSize().y};
}

int CSkinHeaderCtrl::ItemAt(int x) const {
  int left = 0;
  for (int i = 0; i < GetItemCount(); ++i) {
    // The right edge belongs to the next item: with widths 100 and 60, x = 100 gives item 1 and x
    // = 160 gives -1.
    if (x >= left && x < left + m_items[i].width) return i;
    left += m_items[i].width;
  }
  return -1;
}

void CSkinHeaderCtrl::DrawItem(wxDC& dc, int index, const ui::Rect& item, bool pressed) {
  const Item& it = m_items[index];
  wxDCClipper clip(dc, ToWx(item));
  FillSolid(dc, item, kFace);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  bool sort = index == m_sortColumn;
  ui::Rect box = HeaderTextBox(item, sort, pressed);
  if (box.left < box.right) {
    int align = it.format == kCenter ? wxALIGN_CENTER_HORIZONTAL
                : it.format == kRight ? wxALIGN_RIGHT
                                      : wxALIGN_LEFT;
    wxString text = wxControl::Ellipsize(it.text.Left(255), dc, wxELLIPSIZE_END, box.Width());
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.DrawLabel(text, ToWx(box), align | wxALIGN_CENTER_VERTICAL);
  }
  if (sort) {
    wxPen light(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
    wxPen dark(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    // Crisp one-pixel lines, as the flat look wants.
    if (wxGraphicsContext* gc = dc.GetGraphicsContext()) gc->SetAntialiasMode(wxANTIALIAS_NONE);
    for (const ArrowLine& l : HeaderSortArrow(item, m_sortAscending)) {
      dc.SetPen(l.dark ? dark : light);
      dc.DrawLine(l.x1, l.y1, l.x2, l.y2);
    }
  }
}

void CSkinHeaderCtrl::Render(wxDC& dc) {
  wxSize s = GetClientSize();
  FillSolid(dc, {0, 0, s.x, s.y}, kFace);
  for (int i = 0; i < GetItemCount(); ++i) {
    ui::Rect r = GetItemRect(i);
    if (m_items[i].ownerDrawn) {
      DrawItem(dc, i, r, i == m_pressed);
    } else {
      wxRendererNative::Get().DrawHeaderButton(this, dc, ToWx(r),
                                               i == m_pressed ? static_cast<int>(wxCONTROL_PRESSED) : 0);
      dc.SetFont(GetFont());
      dc.DrawLabel(m_items[i].text, wxRect(r.left + 6, r.top, r.Width() - 12, r.Height()),
                   wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }
  }
  if (!m_border) return;
  ui::Rect R{0, 0, s.x, s.y};
  Draw3dRect(dc, R, kFace, kFace);
  Draw3dRect(dc, {1, 1, s.x - 1, s.y - 1}, kFace, kFace);
  COLORREF light = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
  COLORREF dark = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
  FillSolid(dc, {R.right - 1, 2, R.right, R.bottom - 2}, kFace);
  int x = 0;
  for (const Item& it : m_items) {
    x += it.width;
    // For a first item 100 wide, dark goes at x = 100, light at 101 and face colour over 98 and
    // 99. The first two lie inside the next item, so this pass must follow the item loop or that
    // item's fill would cover them.
    FillSolid(dc, {x, 2, x + 1, R.bottom - 2}, dark);
    FillSolid(dc, {x + 1, 2, x + 2, R.bottom - 2}, light);
    FillSolid(dc, {x - 2, 2, x, R.bottom - 2}, kFace);
  }
}

void CSkinHeaderCtrl::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Render(dc);
}

void CSkinHeaderCtrl::OnMouse(wxMouseEvent& e) {
  int index = ItemAt(e.GetPosition().x);
  if (e.GetEventType() == wxEVT_LEFT_DOWN) {
    m_pressed = index;
    Refresh();
    return;
  }
  // A press beyond the last item stores -1, so the index >= 0 test keeps a release there from
  // counting as a click.
  bool click = index >= 0 && index == m_pressed;
  m_pressed = -1;
  Refresh();
  if (click && GetParent()) {
    // The event carries the parent's id and object, so handlers bound for the parent receive it as
    // its own.
    wxListEvent ev(wxEVT_LIST_COL_CLICK, GetParent()->GetId());
    ev.m_col = index;
    ev.SetEventObject(GetParent());
    GetParent()->GetEventHandler()->ProcessEvent(ev);
  }
}
