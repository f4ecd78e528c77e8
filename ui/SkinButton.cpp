/*
 * Turns mouse, key and focus events into calls on the state object, whose returned action bits
 * Apply carries out on the window. Render draws what the state says and, with a loaded skin, also
 * derives the button's shape from the painted pixels. Hit tests use that shape, so they follow the
 * last paint.
 */
#include "ui/SkinButton.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "platform/win32/Clock.h"
#include "ui/SkinDraw.h"
#include "ui/SkinEvents.h"

CSkinButton::CSkinButton(wxWindow* parent, wxWindowID id, const wxString& label,
                         const wxPoint& pos, const wxSize& size, bool isDefault)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS), m_default(isDefault) {
  SetLabel(label);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_faceColour = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  m_textColour = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
  Bind(wxEVT_PAINT, &CSkinButton::OnPaint, this);
  Bind(wxEVT_MOTION, &CSkinButton::OnMouse, this);
  Bind(wxEVT_LEFT_DOWN, &CSkinButton::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CSkinButton::OnMouse, this);
  Bind(wxEVT_LEFT_DCLICK, &CSkinButton::OnMouse, this);
  Bind(wxEVT_KEY_DOWN, &CSkinButton::OnKey, this);
  Bind(wxEVT_KEY_UP, &CSkinButton::OnKey, this);
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    Apply(m_state.OnKillFocus());
    Refresh();
    e.Skip();
  });
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    Refresh();
    e.Skip();
  });
  // wxWidgets requires a window that captures the mouse to handle this event and raises an
  // assertion otherwise.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

wxSize CSkinButton::DoGetBestSize() const {
  // The caption clear of the skin's edges.
  wxSize text = GetTextExtent(GetLabel());
  // Leaves 8 pixels at the left and right and 5 above and below.
  return wxSize(text.x + 16, text.y + 10);
}

bool CSkinButton::Enable(bool enable) {
  bool changed = wxControl::Enable(enable);
  Refresh();
  Update();
  return changed;
}

// The skin is not owned and is read at each paint, so it must outlive its use here. Null returns
// to the plain look; the result tells only whether a skin was given, not whether it is loaded.
bool CSkinButton::SetSkin(const CButtonSkin* skin) {
  m_skin = skin;
  Refresh();
  return skin != nullptr;
}

bool CSkinButton::InsideShape(const wxPoint& p) const {
  // Before the first skinned paint the shape is empty, and the whole client rectangle counts as
  // the button.
  if (!SkinLoaded() || m_shape.IsEmpty()) return wxRect(GetClientSize()).Contains(p);
  return m_shape.Contains(p) == wxInRegion;
}

// The order matters: the capture is released and the new look painted before the click is sent, so
// a handler that opens a dialog does not run with the mouse still captured.
void CSkinButton::Apply(unsigned a) {
  if ((a & CSkinButtonState::kCapture) && !HasCapture()) CaptureMouse();
  if ((a & CSkinButtonState::kRelease) && HasCapture()) ReleaseMouse();
  if (a & CSkinButtonState::kInvalidate) {
    Refresh();
    Update();
  }
  if (a & CSkinButtonState::kClick) {
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
  }
}

void CSkinButton::OnMouse(wxMouseEvent& e) {
  wxPoint p = e.GetPosition();
  wxEventType t = e.GetEventType();
  if (t == wxEVT_MOTION) {
    Apply(m_state.OnMouseMove(InsideShape(p)));
    return;
  }
  // Only a press that starts outside the shape is passed on; while the button is pressed, events
  // stay here.
  if ((t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK) && !m_state.Pressed() && !InsideShape(p)) {
    // A key-coloured pixel is not part of the button: the window below
    // (the dialog) gets the click.
    if (wxWindow* parent = GetParent()) {
      wxMouseEvent below(e);
      // The parent expects its own coordinates: (5, 3) in a button placed at (100, 40) becomes
      // (105, 43).
      below.SetPosition(p + GetPosition());
      below.SetEventObject(parent);
      parent->GetEventHandler()->ProcessEvent(below);
    }
    return;
  }
  if (t == wxEVT_LEFT_DOWN) {
    m_downTime = static_cast<long>(platform::GetTickCount());
    Apply(m_state.OnButtonDown());
  } else if (t == wxEVT_LEFT_UP) {
    // Stored before Apply, because the click handler runs inside it and may ask for the length of
    // this press.
    m_upTime = static_cast<long>(platform::GetTickCount());
    Apply(m_state.OnButtonUp());
  } else if (t == wxEVT_LEFT_DCLICK) {
    Apply(m_state.OnDoubleClick());
  }
}

void CSkinButton::OnKey(wxKeyEvent& e) {
  if (e.GetKeyCode() != WXK_SPACE) {
    e.Skip();
    return;
  }
  if (e.GetEventType() == wxEVT_KEY_DOWN) {
    // A held space bar repeats its key-down event; the repeats are ignored while the button is
    // pressed. OnButtonDown also sets hover, so releasing the key clicks wherever the pointer is.
    if (!m_state.Pressed()) Apply(m_state.OnButtonDown());
  } else {
    Apply(m_state.OnButtonUp());
  }
}

void CSkinButton::Render(wxDC& dc) {
  wxSize size = GetClientSize();
  m_focused = HasFocus();
  m_enabled = IsEnabled();
  // Painted first, since it shows through wherever the skin leaves key-coloured pixels.
  PaintParentBackground(this, dc);
  if (SkinLoaded() && size.x > 0 && size.y > 0) {
    wxBitmap face(size.x, size.y, 24);
    {
      wxMemoryDC mem(face);
      // Starting from the key colour makes whatever the skin does not cover transparent and no
      // part of the shape.
      mem.SetBackground(wxBrush(ToWx(kKeyMagenta)));
      mem.Clear();
      m_skin->DrawState(mem, {0, 0, size.x, size.y}, m_state.DrawState(m_enabled, m_focused));
    }
    // The inner block has ended by now, so the memory DC has let go of the bitmap before it is
    // read and given a mask.
    m_shape = RegionFromBitmap(face, kKeyMagenta);
    face.SetMask(new wxMask(face, ToWx(kKeyMagenta)));
    dc.DrawBitmap(face, 0, 0, true);
  } else {
    m_shape = wxRegion();
    int flags = 0;
    if (!m_enabled) flags |= wxCONTROL_DISABLED;
    // Pressed shows only with the pointer over the button, so dragging off it shows that a release
    // will not click.
    if (m_state.Pressed() && m_state.Hover()) flags |= wxCONTROL_PRESSED;
    else if (m_state.Hover()) flags |= wxCONTROL_CURRENT;
    if (m_focused) flags |= wxCONTROL_FOCUSED;
    if (m_default) flags |= wxCONTROL_ISDEFAULT;
    wxRendererNative::Get().DrawPushButton(this, dc, wxRect(size), flags);
  }
  wxWindow* parent = GetParent();
  dc.SetFont(parent ? parent->GetFont() : GetFont());
  dc.SetTextForeground(m_enabled ? ToWx(m_textColour) : ToWx(RGBColor(100, 100, 100)));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.DrawLabel(GetLabel(), wxRect(size), wxALIGN_CENTER);
}

void CSkinButton::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Render(dc);
}
