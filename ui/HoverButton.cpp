/*
 * Draws a flat button with hover, pressed and checked looks and turns mouse clicks into
 * wxEVT_BUTTON. OnMouse keeps m_hover, m_mouseDown and m_checked and asks for a repaint; DrawItem
 * derives m_pressed from them, then paints background, edge, icon and label in that order.
 * m_icons[0] is what the other icons fall back on, so without it only text is shown. In
 * transparent mode the parent's background is cached in m_background until a new size, a system
 * colour change or a recapture replaces it.
 */
#include "ui/HoverButton.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>

#include <algorithm>

#include "ui/SkinDraw.h"
#include "ui/SkinEvents.h"
#include "ui/UiEnvironment.h"

CHoverButton::CHoverButton(wxWindow* parent, wxWindowID id, const wxString& label,
                           const wxPoint& pos, const wxSize& size, bool isDefault, bool checkBox)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), m_default(isDefault), m_checkBox(checkBox) {
  SetLabel(label);
  // The wxAutoBufferedPaintDC in OnPaint requires this background style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  // Both faces start equal, so hovering does not change the face until SetColours sets them apart.
  m_hoverFace = m_normalFace = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  m_hoverText = 0xBF5F0B;
  m_normalText = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
  Bind(wxEVT_PAINT, &CHoverButton::OnPaint, this);
  Bind(wxEVT_ENTER_WINDOW, &CHoverButton::OnMouse, this);
  Bind(wxEVT_LEAVE_WINDOW, &CHoverButton::OnMouse, this);
  Bind(wxEVT_MOTION, &CHoverButton::OnMouse, this);
  Bind(wxEVT_LEFT_DOWN, &CHoverButton::OnMouse, this);
  Bind(wxEVT_LEFT_DCLICK, &CHoverButton::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CHoverButton::OnMouse, this);
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    if (m_hover) {
      m_hover = false;
      Refresh();
    }
    e.Skip();
  });
  // wxWidgets requires this handler in a window that captures the mouse. The press is forgotten,
  // so a later release is no click.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_mouseDown = false; });
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& e) {
    m_background = wxBitmap();
    e.Skip();
  });
}

// A 50 by 14 text takes 58 by 20 with its room; a 16 by 16 icon beside it makes 77 by 22. Only
// m_icons[0] is measured.
wxSize CHoverButton::DoGetBestSize() const {
  // The text with a little room each side, and the icon beside or above it
  // as DrawItem places them.
  const wxString label = GetLabel();
  wxSize t = label.empty() ? wxSize(0, 0) : GetTextExtent(label);
  if (!label.empty()) t += wxSize(8, 6);
  if (!m_icons[0].IsOk()) return label.empty() ? wxSize(16, 10) : t + wxSize(8, 4);
  const wxSize icon = m_icons[0].GetSize();
  if (label.empty()) return icon + wxSize(6, 6);
  if (m_iconAlign == 1) return wxSize(std::max(t.x, icon.x + 6), icon.y + 3 + t.y);
  return wxSize(t.x + icon.x + 3, std::max(t.y, icon.y + 6));
}

// Returns 1 when a file fails to load, with all icons dropped so that no partial set remains, else
// 0. The normal and pressed icons may be missing, as DrawItem then uses the hover icon.
int CHoverButton::SetIcons(int hoverId, int normalId, int pressedId) {
  for (wxBitmap& b : m_icons) b = wxBitmap();
  int ids[3] = {hoverId, normalId, pressedId};
  std::string first = UiEnv().IconPath(hoverId);
  if (first.empty()) return 0;  // text only
  EnsureImageHandlers();
  wxLogNull quiet;
  for (int i = 0; i < 3; ++i) {
    std::string path = UiEnv().IconPath(ids[i]);
    if (path.empty()) continue;
    wxImage img;
    if (!img.LoadFile(wxString::FromUTF8(path))) {
      for (wxBitmap& b : m_icons) b = wxBitmap();
      return 1;
    }
    m_icons[i] = wxBitmap(img);
  }
  Refresh();
  Update();
  return 0;
}

void CHoverButton::SetIconAlign(int align) {
  if (align < 0 || align > 2) return;
  m_iconAlign = align;
  Refresh();
}

void CHoverButton::SetTipText(const platform::WString* text, bool activate) {
  if (text == nullptr) return;
  // The tip's text is kept; an inactive tip is not shown.
  if (activate) SetToolTip(ToWx(*text));
  else UnsetToolTip();
}

void CHoverButton::SetTransparent(bool redraw) {
  m_transparent = true;
  m_background = wxBitmap();
  if (redraw) Refresh();
}

// DrawItem compares only the size of the cache, so a change in what the parent paints under the
// button has to be announced here.
void CHoverButton::RecaptureBackground() {
  if (!m_transparent) return;
  m_background = wxBitmap();
  Refresh();
}

void CHoverButton::SetColours(COLORREF hf, COLORREF ht, COLORREF nf, COLORREF nt) {
  m_hoverFace = hf;
  m_hoverText = ht;
  m_normalFace = nf;
  m_normalText = nt;
  Refresh();
}

void CHoverButton::OnMouse(wxMouseEvent& e) {
  wxEventType t = e.GetEventType();
  bool inside = wxRect(GetClientSize()).Contains(e.GetPosition());
  if (t == wxEVT_ENTER_WINDOW || (t == wxEVT_MOTION && inside)) {
    // A drag that began elsewhere does not light the button up; one that began here does when it
    // comes back in.
    if (!m_hover && (!e.LeftIsDown() || m_mouseDown)) {
      m_hover = true;
      Refresh();
    }
  } else if (t == wxEVT_LEAVE_WINDOW || (t == wxEVT_MOTION && !inside)) {
    if (m_hover) {
      m_hover = false;
      Refresh();
    }
  } else if (t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK) {
    // A double click is two clicks.
    m_mouseDown = true;
    // Capture keeps motion and release coming while the pointer is outside, so a release there
    // ends the press without a click.
    if (!HasCapture()) CaptureMouse();
    Refresh();
  } else if (t == wxEVT_LEFT_UP) {
    bool click = m_mouseDown && inside;
    m_mouseDown = false;
    if (HasCapture()) ReleaseMouse();
    if (click) {
      // Toggled before the event goes out, so that its handler runs with the new state.
      if (m_checkBox) m_checked = !m_checked;
      wxCommandEvent ev(wxEVT_BUTTON, GetId());
      ev.SetEventObject(this);
      ProcessWindowEvent(ev);
    }
    Refresh();
  }
  e.Skip();
}

void CHoverButton::PaintFace(wxDC& dc, const wxRect& r) {
  dc.SetBrush(wxBrush(ToWx(m_hover || m_pressed ? m_hoverFace : m_normalFace)));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(r);
}

// Light above and shadow below look raised; swapped, they look sunken. DrawLine leaves out its end
// point, hence the + 1 that fills the bottom right corner.
void CHoverButton::PaintEdge(wxDC& dc, const wxRect& r) {
  wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  wxColour tl = m_pressed ? shadow : light, br = m_pressed ? light : shadow;
  dc.SetPen(wxPen(tl));
  dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetRight(), r.GetTop());
  dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetLeft(), r.GetBottom());
  dc.SetPen(wxPen(br));
  dc.DrawLine(r.GetLeft(), r.GetBottom(), r.GetRight() + 1, r.GetBottom());
  dc.DrawLine(r.GetRight(), r.GetTop(), r.GetRight(), r.GetBottom());
}

void CHoverButton::DrawItem(wxDC& dc) {
  wxRect item(GetClientSize());
  m_disabled = !IsEnabled();
  m_focused = HasFocus();
  bool selected = m_mouseDown && m_hover;
  // Set before any painting because PaintFace and PaintEdge read it. A checked box stays pressed
  // without the mouse; a plain button is pressed only while the pointer is over it.
  m_pressed = m_checkBox ? (selected || m_checked) : selected;
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  if (m_transparent) {
    if (!m_background.IsOk() || m_background.GetSize() != item.GetSize()) {
      m_background = wxBitmap(std::max(1, item.width), std::max(1, item.height), 24);
      // The memory DC ends with this block, which releases the bitmap before it is drawn below.
      wxMemoryDC mem(m_background);
      PaintParentBackground(this, mem);
    }
    dc.DrawBitmap(m_background, 0, 0, false);
  } else {
    PaintFace(dc, item);
  }
  if (m_drawBorder && (m_pressed || m_hover)) PaintEdge(dc, item);

  wxRect text = item;
  wxString label = GetLabel();
  if (m_icons[0].IsOk()) {
    int which;
    // A check box shows icon 0 while pressed or checked and otherwise icon 1; icon 2 is for plain
    // buttons.
    if (m_checkBox) which = m_pressed ? 0 : (m_icons[1].IsOk() ? 1 : 0);
    else which = m_pressed ? 2 : m_hover ? 0 : (m_icons[1].IsOk() ? 1 : 0);
    if (!m_icons[which].IsOk()) which = 0;
    const wxBitmap& icon = m_icons[which];
    int w = icon.GetWidth(), h = icon.GetHeight();
    int x = item.x, y = item.y + (item.height - h) / 2;
    switch (m_iconAlign) {
      case 0:
        // A 16 wide icon in an item 100 wide sits at 3, and the text is centred in the 81 pixels
        // from 19 on.
        if (!label.empty()) {
          x = item.x + 3;
          text.x += w + 3;
          text.width -= w + 3;
        } else {
          x = item.x + (item.width - w) / 2;
        }
        break;
      case 1:
        x = item.x + (item.width - w) / 2;
        if (!label.empty()) {
          y = 3;
          text.y += h;
          text.height -= h;
        }
        break;
      default:
        if (!label.empty()) {
          text = wxRect(3, item.y, item.width - w - 3, item.height);
          x = item.GetRight() + 1 - w - 3;
        } else {
          x = item.x + (item.width - w) / 2;
          y = item.y;
        }
        break;
    }
    // Only the icon shifts on a press; the label stays where it is.
    if (m_pressed && !m_checkBox) x += 1, y += 1;
    if (m_disabled) dc.DrawBitmap(icon.ConvertToDisabled(), x, y, true);
    else dc.DrawBitmap(icon, x, y, true);
  }
  if (!label.empty()) {
    dc.SetFont(GetFont());
    if (m_disabled) {
      dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
      // The light copy, one pixel right and down, goes first so that the shadow copy drawn over it
      // looks engraved.
      dc.DrawLabel(label, wxRect(text.x + 1, text.y + 1, text.width, text.height), wxALIGN_CENTER);
      dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    } else {
      dc.SetTextForeground(ToWx(m_hover || m_pressed ? m_hoverText : m_normalText));
    }
    dc.DrawLabel(label, text, wxALIGN_CENTER);
  }
}

void CHoverButton::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  DrawItem(dc);
}
