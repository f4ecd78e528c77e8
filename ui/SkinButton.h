#pragma once
// A push button painted from the dialog's button skin and shaped by it: the
// key-coloured pixels of its picture are not part of the button (the
// parent's background shows there and clicks there go to the parent). A
// child window cannot have a shape under GTK, so the button paints the
// parent's background itself and hit-tests its region. Without a loaded skin
// it paints as a plain button. A click reaches the parent as wxEVT_BUTTON
// with the control id.

#include <wx/control.h>
#include <wx/region.h>

#include "ui/ButtonSkin.h"
#include "ui/SkinButtonState.h"

class CSkinButton : public wxControl {
 public:
  CSkinButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
              const wxSize& size, bool isDefault = false);

  bool SetSkin(const CButtonSkin* skin);
  // Enabling or disabling repaints the button at once.
  bool Enable(bool enable = true) override;
  const CButtonSkin* Skin() const { return m_skin; }
  const CSkinButtonState& State() const { return m_state; }
  // The button's shape from its last paint; empty while it paints plain.
  const wxRegion& Shape() const { return m_shape; }
  // Draws the button as it shows now into `dc` (also used by the paint handler).
  void Render(wxDC& dc);
  // The tick counts of the last mouse press and release; their difference
  // tells a long press (the call page's '+' and clear).
  long PressTick() const { return m_downTime; }
  long ReleaseTick() const { return m_upTime; }
  long LastPressLength() const { return m_upTime - m_downTime; }

 protected:
  wxSize DoGetBestSize() const override;
  bool AcceptsFocus() const override { return true; }

 private:
  bool SkinLoaded() const { return m_skin != nullptr && m_skin->IsSkinLoaded(); }
  bool InsideShape(const wxPoint& p) const;
  void Apply(unsigned actions);
  void OnPaint(wxPaintEvent&);
  void OnMouse(wxMouseEvent&);
  void OnKey(wxKeyEvent&);

  const CButtonSkin* m_skin = nullptr;
  CSkinButtonState m_state;
  wxRegion m_shape;
  bool m_default = false;
  bool m_focused = false;
  bool m_enabled = true;
  COLORREF m_faceColour, m_textColour;
  long m_downTime = 0, m_upTime = 0;
};
