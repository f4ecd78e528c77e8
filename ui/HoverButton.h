#pragma once
// A flat owner-drawn button that lights up under the mouse: up to three icons
// (hover, normal, pressed) placed left of, above or right of the text, hover
// and normal colours, a tooltip, an optional border, a transparent mode that
// shows the parent's background, and a check-box mode that toggles.

#include <wx/bitmap.h>
#include <wx/control.h>

#include "platform/text/WideText.h"
#include "ui/UiTypes.h"

class CHoverButton : public wxControl {
 public:
  CHoverButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
               const wxSize& size, bool isDefault = false, bool checkBox = false);

  // Icons of the language pack by id; 0 on success, 1 when an icon cannot be
  // read (all icons are dropped then). A first id without an icon leaves the
  // button with text only.
  int SetIcons(int hoverId, int normalId, int pressedId);
  void SetIconAlign(int align);
  void SetBorderDrawn(bool draw) { m_drawBorder = draw; }
  void SetTipText(const platform::WString* text, bool activate);
  void SetTransparent(bool redraw);
  // A transparent button takes its parent's background again at its next
  // paint (the parent's background changed).
  void RecaptureBackground();
  void SetColours(COLORREF hoverFace, COLORREF hoverText, COLORREF normalFace, COLORREF normalText);
  bool IsChecked() const { return m_checked; }
  void SetChecked(bool checked) {
    m_checked = checked;
    Refresh();
  }
  bool IsHover() const { return m_hover; }
  bool IsPressedLook() const { return m_pressed; }

  // Draws the button as it shows now.
  virtual void DrawItem(wxDC& dc);

 protected:
  virtual void PaintFace(wxDC& dc, const wxRect& r);
  virtual void PaintEdge(wxDC& dc, const wxRect& r);
  wxSize DoGetBestSize() const override;

  bool m_transparent = false;
  bool m_hover = false;
  bool m_pressed = false;
  bool m_focused = false;
  bool m_disabled = false;
  COLORREF m_hoverFace, m_hoverText, m_normalFace, m_normalText;
  int m_iconAlign = 1;
  bool m_drawBorder = false;
  bool m_flat = true;
  bool m_default = false;
  bool m_checkBox = false;
  bool m_checked = false;
  bool m_mouseDown = false;  // the left button went down on the button
  wxBitmap m_icons[3];       // 0 hover, 1 normal, 2 pressed
  wxBitmap m_background;     // the parent's background under the button

 private:
  void OnPaint(wxPaintEvent&);
  void OnMouse(wxMouseEvent&);
};
