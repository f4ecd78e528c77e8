/*
 * Gives a top-level window a caption and borders drawn from a theme's bitmaps and makes them
 * behave like a real frame. LoadSkin must succeed before SkinWindow, which hooks the window,
 * removes its decorations and has ApplyFrameLayout make room for the frame. From then on
 * WindowProc sees the window's events first: mouse events go to OnMouse for hovering, dragging and
 * the buttons, and commands go to OnSysCommand. PaintFrame, ComposeCaption and UpdateShape share
 * the geometry and theme that LoadSkin filled in. The stored insets record how far the children
 * have been moved, so the layout can be changed or undone.
 */
#include "ui/DialogSkin.h"

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>

#include <dlfcn.h>

#include <algorithm>

#include "ui/IniFile.h"
#include "ui/SkinDraw.h"
#include "ui/SkinEvents.h"
#include "ui/UiEnvironment.h"

namespace {

// GTK's switch for the window manager's decorations (wx has no call for it
// once a window exists), looked up in the GTK that wx has loaded.
void SetDecorated(void* gtkWindow, bool on) {
  using Fn = void (*)(void*, int);
  // The lookup runs once, at the first call. If the symbol is not found, the decorations stay as
  // they are.
  static Fn fn = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, "gtk_window_set_decorated"));
  if (fn && gtkWindow) fn(gtkWindow, on ? 1 : 0);
}

}  // namespace

wxWindow* CDialogSkin::s_mainWindow = nullptr;

namespace {

ThemeSystemColours SystemColours() {
  ThemeSystemColours c;
  c.captionText = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_CAPTIONTEXT));
  c.btnFace = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  c.btnText = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
  return c;
}

wxStockCursor CursorFor(int code) {
  switch (code) {
    case HTLEFT: case HTRIGHT: return wxCURSOR_SIZEWE;
    case HTTOP: case HTBOTTOM: return wxCURSOR_SIZENS;
    case HTTOPLEFT: case HTBOTTOMRIGHT: return wxCURSOR_SIZENWSE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: return wxCURSOR_SIZENESW;
    default: return wxCURSOR_ARROW;
  }
}

// The caption font: the theme's "System" face has no Linux counterpart; a
// bold font of the system's size stands in for it.
wxFont CaptionFont() {
  wxFont f = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  f.SetWeight(wxFONTWEIGHT_BOLD);
  return f;
}

}  // namespace

CDialogSkin::CDialogSkin() = default;

CDialogSkin::~CDialogSkin() {
  // Undoing the layout moves children and resizes the window, so it is done only while the hook is
  // still on it.
  if (m_owner && m_layoutApplied && IsInstalled()) ApplyFrameLayout(false);
}

void CDialogSkin::UnloadImages() {
  // Emptying m_max matters to the next load, which uses it to tell the maximise image from the
  // restore image.
  for (CSkinBitmap* b : {&m_top, &m_left, &m_right, &m_bottom, &m_dialog, &m_min, &m_max,
                         &m_close, &m_restore})
    b->DeleteObject();
  m_geo.ClearButtons();
  m_theme.barColor = m_theme.menuColor = 0xCFCFCF;
}

// Loads the theme's images and sizes. The four border images are required, as is the image of each
// button section with a known action; the first failure ends the load. Everything runs in a lambda
// so that each failure reaches the same fallback below.
bool CDialogSkin::LoadSkin(const std::string& themePath) {
  if (m_loaded) UnloadImages();
  m_loaded = false;
  bool ok = [&] {
    CIniFile ini;
    ini.Load(themePath);
    FrameTheme t = ReadFrameTheme(ini, themePath, SystemColours());
    if (!t.dialogBmp.empty()) m_dialog.LoadFile(t.dialogBmp);  // optional, never drawn
    if (t.top.empty() || !m_top.LoadFile(t.top)) return false;
    if (t.left.empty() || !m_left.LoadFile(t.left)) return false;
    if (t.right.empty() || !m_right.LoadFile(t.right)) return false;
    if (t.bottom.empty() || !m_bottom.LoadFile(t.bottom)) return false;
    m_geo.SetBorders(m_top.GetSize(), m_left.GetSize(), m_right.GetSize(), m_bottom.GetSize(), t);
    for (const FrameThemeButton& b : t.buttons) {
      CSkinBitmap* img = nullptr;
      FrameButton which;
      // Action 1 stands for two buttons, told apart by order: the first such section fills m_max,
      // and a second one finds it loaded and fills m_restore.
      switch (b.action) {
        case 0: img = &m_close; which = FrameButton::Close; break;
        case 2: img = &m_min; which = FrameButton::Minimise; break;
        case 1:
          if (!m_max.IsLoaded()) {
            img = &m_max;
            which = FrameButton::Maximise;
          } else {
            img = &m_restore;
            which = FrameButton::Restore;
          }
          break;
        default: continue;  // other actions: the section is ignored
      }
      if (b.image.empty() || !img->LoadFile(b.image)) return false;
      m_geo.SetButton(which, img->GetSize(), t.buttonImgCount, b.x, b.y);
    }
    // The theme is taken over only after all its images have loaded, so a failed load does not
    // bring in its colours.
    m_theme = t;
    return true;
  }();
  if (!ok) {
    // The window falls back on the plain look.
    if (m_layoutApplied) ApplyFrameLayout(false);
    if (m_owner) m_owner->Refresh();
    return false;
  }
  m_loaded = true;
  // A window that is already skinned takes the new theme at once. Border sizes may differ, so the
  // layout and the shape are both worked out again.
  if (m_owner && IsInstalled()) {
    ApplyFrameLayout(true);
    UpdateShape();
    m_owner->Refresh();
  }
  return true;
}

bool CDialogSkin::SkinWindow(wxTopLevelWindow* window) {
  if (window == nullptr || !m_loaded) return false;
  // The old window gets its layout back before m_owner changes, because ApplyFrameLayout works on
  // m_owner.
  if (m_layoutApplied) ApplyFrameLayout(false);
  Install(nullptr);
  bool ok = Install(window);
  m_owner = window;
  // The style has to be read before the bits are cleared below: PaintFrame draws the close button
  // from the remembered system menu bit and the minimise button from the remembered minimise bit.
  long style = window->GetWindowStyleFlag();
  m_rememberedThickFrame = (style & wxRESIZE_BORDER) != 0;
  m_rememberedMaximizeBox = (style & wxMAXIMIZE_BOX) != 0;
  m_geo.SetRemembered((style & wxSYSTEM_MENU) != 0, (style & wxMINIMIZE_BOX) != 0);
  window->SetWindowStyleFlag(style & ~(wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX));
  ApplyFrameLayout(true);
  UpdateShape();
  window->Refresh();
  return ok;
}

// Switches the frame's room on or off, or changes it to the current theme's sizes. It works with
// the difference from the insets in force, so repeated calls do not add up. With a client area of
// 400 by 300 and insets of 4 left, 26 top, 4 right and 4 bottom, the children move by (4, 26) and
// the client area becomes 408 by 330; switching off gives 400 by 300 again.
void CDialogSkin::ApplyFrameLayout(bool on) {
  if (m_owner == nullptr) return;
  int l = on ? m_geo.LeftWidth() : 0, t = on ? m_geo.CaptionHeight() : 0;
  int r = on ? m_geo.RightWidth() : 0, b = on ? m_geo.BottomHeight() : 0;
  int dx = l - m_insetLeft, dy = t - m_insetTop;
  wxSize client = m_owner->GetClientSize();
  wxSize inner(client.x - m_insetLeft - m_insetRight, client.y - m_insetTop - m_insetBottom);
  // Only a real change between on and off touches the decorations; a change of theme leaves them
  // off.
  if (on != m_layoutApplied) SetDecorated(m_owner->GetHandle(), !on);
  if (dx != 0 || dy != 0)
    for (wxWindow* child : m_owner->GetChildren())
      if (!child->IsTopLevel()) child->Move(child->GetPosition() + wxPoint(dx, dy));
  m_insetLeft = l;
  m_insetTop = t;
  m_insetRight = r;
  m_insetBottom = b;
  m_layoutApplied = on;
  // The old minimum is lifted first, as it could keep the window from taking a smaller size.
  m_owner->SetMinSize(wxDefaultSize);
  m_owner->SetClientSize(inner.x + l + r, inner.y + t + b);
  if (on) {
    ui::Size min = m_geo.MinTrackSize();
    m_owner->SetMinSize(wxSize(min.width, min.height));
  } else if (m_owner->HasFlag(wxFRAME_SHAPED)) {
    // An empty region gives the window its plain rectangle back. wx allows SetShape only on
    // windows created with wxFRAME_SHAPED, hence the test.
    m_owner->SetShape(wxRegion());
  }
}

ui::Rect CDialogSkin::InnerRect() const {
  if (m_owner == nullptr) return {};
  wxSize s = m_owner->GetClientSize();
  return {m_insetLeft, m_insetTop, s.x - m_insetRight, s.y - m_insetBottom};
}

int CDialogSkin::HitTest(const wxPoint& p) const {
  if (m_owner == nullptr) return HTCLIENT;
  wxSize s = m_owner->GetClientSize();
  return m_geo.HitTest(p.x, p.y, s.x, s.y);
}

void CDialogSkin::DrawFrame() {
  if (m_owner) {
    m_owner->Refresh(false);
    m_owner->Update();
  }
}

// Draws the caption images side by side into a bitmap of their own, black where no image reaches.
// Width and height are at least 1 because a bitmap cannot have a zero size. PaintFrame adds
// buttons, icon and title to it, while UpdateShape uses it bare.
wxBitmap CDialogSkin::ComposeCaption(int W, bool active) const {
  int ch = std::max(1, m_geo.CaptionHeight());
  wxBitmap strip(std::max(1, W), ch, 24);
  wxMemoryDC dc(strip);
  dc.SetBackground(*wxBLACK_BRUSH);
  dc.Clear();
  for (auto& [edge, b] : m_geo.CaptionBlits(W, active)) {
    const CSkinBitmap& img = edge == CFrameGeometry::Edge::Top    ? m_top
                             : edge == CFrameGeometry::Edge::Left ? m_left
                                                                  : m_right;
    img.DrawPart(dc, b.dst.left, b.dst.top, &b.src);
  }
  return strip;
}

void CDialogSkin::PaintFrame(wxDC& dc) {
  if (!m_loaded || m_owner == nullptr) return;
  wxSize s = m_owner->GetClientSize();
  const int W = s.x, H = s.y, ch = m_geo.CaptionHeight();
  // Borders below the caption strip.
  {
    // The clip keeps the side borders out of the caption strip, which is copied over separately.
    wxDCClipper clip(dc, wxRect(0, ch, W, std::max(0, H - ch)));
    for (auto& [edge, b] : m_geo.FrameBlits(W, H, m_active)) {
      const CSkinBitmap& img = edge == CFrameGeometry::Edge::Top    ? m_top
                               : edge == CFrameGeometry::Edge::Left ? m_left
                               : edge == CFrameGeometry::Edge::Right ? m_right
                                                                     : m_bottom;
      img.DrawPart(dc, b.dst.left, b.dst.top, &b.src);
    }
  }
  if (ch <= 0) return;
  // The caption strip, composed apart and copied in one go.
  wxBitmap strip = ComposeCaption(W, m_active);
  {
    wxMemoryDC mem(strip);
    const bool keyed = m_theme.usesTran != 0;
    auto button = [&](FrameButton which, const CSkinBitmap& img, int code) {
      ui::Rect r = m_geo.ButtonRect(which, W);
      if (r.IsEmpty() || !img.IsLoaded()) return;
      // Frame 0 is the normal look, 1 pressed and 2 hovered. Pressed is tested first, because a
      // press in OnMouse sets both codes to the same button.
      int frame = m_pressedCode == code ? 1 : m_hoverCode == code ? 2 : 0;
      img.DrawPartKeyed(mem, r.left, r.top, m_geo.ButtonFrameSource(which, frame),
                        m_theme.transColor, keyed);
    };
    if (m_geo.RememberedSysMenu()) button(FrameButton::Close, m_close, HTCLOSE);
    if (m_geo.RememberedMinimizeBox()) button(FrameButton::Minimise, m_min, HTMINBUTTON);
    // The caption icon: the window's own, else the program's icon file.
    wxIcon icon = m_owner->GetIcon();
    if (!icon.IsOk()) {
      std::string path = UiEnv().ResolvePath(UiEnv().SettingText(UiSetting::MainIcon));
      // Silences wx's error messages until the end of this block, so that an unreadable icon file
      // does not raise a message on every paint.
      wxLogNull quiet;
      if (!path.empty() && wxFileExists(wxString::FromUTF8(path))) {
        wxImage img(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY);
        if (img.IsOk()) icon.CopyFromBitmap(wxBitmap(img.Scale(16, 16)));
      }
    }
    if (icon.IsOk()) {
      wxBitmap small;
      small.CopyFromIcon(icon);
      if (small.GetWidth() != 16 || small.GetHeight() != 16)
        small = wxBitmap(small.ConvertToImage().Scale(16, 16));
      mem.DrawBitmap(small, m_geo.LeftWidth(), CFrameGeometry::kIconTop, true);
    }
    // The title, one line with an ellipsis.
    wxString title = m_owner->GetTitle();
    ui::Rect box = m_geo.TitleTextBox(m_theme.textShift, m_theme.textShiftVert, W);
    if (!title.empty() && !box.IsEmpty()) {
      // The font has to be set before the title is shortened, since Ellipsize measures with the
      // DC's font.
      mem.SetFont(CaptionFont());
      mem.SetTextForeground(ToWx(m_active ? m_theme.titleText : m_theme.inactiveTitleText));
      mem.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
      wxString shown = wxControl::Ellipsize(title, mem, wxELLIPSIZE_END, box.Width());
      wxDCClipper clip(mem, ToWx(box));
      mem.DrawLabel(shown, ToWx(box), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }
  }
  // The memory DC's block has ended by now, which releases the strip; a bitmap must not be drawn
  // while it is still selected into another DC.
  dc.DrawBitmap(strip, 0, 0, false);
}

void CDialogSkin::UpdateShape() {
  if (m_owner == nullptr || !m_loaded || !m_owner->HasFlag(wxFRAME_SHAPED)) return;
  // A theme without a key colour clears the shape that an earlier theme may have left.
  if (m_theme.usesTran == 0) {
    m_owner->SetShape(wxRegion());
    return;
  }
  wxSize s = m_owner->GetClientSize();
  int ch = m_geo.CaptionHeight();
  // The shape is taken from the active caption whatever the window's state, so it stays the same
  // when the focus changes. Below the caption the whole rectangle is added: with a client area of
  // 408 by 330 and a caption of 26, that is 408 by 304 starting at y 26.
  wxRegion shape = RegionFromBitmap(ComposeCaption(s.x, true), m_theme.transColor);
  if (s.y > ch) shape.Union(wxRect(0, ch, s.x, s.y - ch));
  m_owner->SetShape(shape);
}

// PopupMenu returns only when the menu has closed, so the repaint comes after it. The chosen item
// arrives separately, as a menu event in WindowProc. A window that does not implement
// ISystemMenuOwner gets no menu.
void CDialogSkin::TrackSystemMenu(const wxPoint& p) {
  auto* owner = dynamic_cast<ISystemMenuOwner*>(m_owner);
  wxMenu* menu = owner ? owner->GetSystemMenu() : nullptr;
  if (menu) m_owner->PopupMenu(menu, p);
  DrawFrame();
}

// Maximise and restore do not resize the owner; they ask the main window for the full or the
// compact layout. Restore depends on the state: minimising from 1 stores 1 and sets 2, the first
// restore shows the window and returns to 1, and a second one asks for the compact layout and sets
// 0.
void CDialogSkin::OnSysCommand(int command) {
  switch (command) {
    case SC_MAXIMIZE:
      if (s_mainWindow) {
        wxCommandEvent e(wxEVT_DASH_LAYOUT);
        e.SetInt(kMsgFullLayout);
        s_mainWindow->GetEventHandler()->ProcessEvent(e);
      }
      m_nState = 1;
      break;
    case SC_RESTORE:
      if (m_nState == 1) {
        if (s_mainWindow) {
          wxCommandEvent e(wxEVT_DASH_LAYOUT);
          e.SetInt(kMsgCompactLayout);
          s_mainWindow->GetEventHandler()->ProcessEvent(e);
        }
        m_nState = 0;
      } else if (m_nState == 2) {
        m_owner->Show();
        m_owner->Raise();
        m_nState = m_prevState;
      }
      break;
    case SC_MINIMIZE:
      m_prevState = m_nState;
      m_owner->Hide();
      m_nState = 2;
      break;
    default:
      Default();
      break;
  }
  DrawFrame();
}

// Works from the rectangle and pointer position saved at the press, not from the previous step, so
// limits hit on the way leave no lasting offset.
void CDialogSkin::DragTo(const wxPoint& screen) {
  wxPoint d = screen - m_dragStart;
  // Stays set even if the pointer returns to its start; OnMouse uses it to tell a drag from a
  // click.
  if (d.x != 0 || d.y != 0) m_dragMoved = true;
  wxRect r = m_dragRect;
  ui::Size min = m_geo.MinTrackSize();
  int code = m_dragCode;
  if (code == HTCAPTION) {
    m_owner->Move(r.GetPosition() + d);
    return;
  }
  int left = r.GetLeft(), top = r.GetTop(), right = r.GetRight() + 1, bottom = r.GetBottom() + 1;
  // The dragged edge stops where the minimum size is reached and the opposite edge stays put. With
  // left 100, right 500 and a minimum width of 200, a move of 350 gives min(450, 300), so left
  // stops at 300.
  if (code == HTLEFT || code == HTTOPLEFT || code == HTBOTTOMLEFT)
    left = std::min(left + d.x, right - min.width);
  if (code == HTRIGHT || code == HTTOPRIGHT || code == HTBOTTOMRIGHT)
    right = std::max(right + d.x, left + min.width);
  if (code == HTTOP || code == HTTOPLEFT || code == HTTOPRIGHT)
    top = std::min(top + d.y, bottom - min.height);
  if (code == HTBOTTOM || code == HTBOTTOMLEFT || code == HTBOTTOMRIGHT)
    bottom = std::max(bottom + d.y, top + min.height);
  m_owner->SetSize(left, top, right - left, bottom - top);
}

// Returns true when the frame has used the event, false when the window should get it. An ongoing
// drag comes before the hit test's result, since the pointer may be anywhere by then.
bool CDialogSkin::OnMouse(wxMouseEvent& e) {
  wxPoint p = e.GetPosition();
  int code = HitTest(p);
  wxEventType t = e.GetEventType();
  if (m_dragCode != 0) {
    if (t == wxEVT_MOTION) {
      // Screen coordinates are needed because the window moves under the pointer, which shifts its
      // client coordinates.
      DragTo(m_owner->ClientToScreen(p));
      return true;
    }
    if (t == wxEVT_LEFT_UP) {
      bool moved = m_dragMoved;
      m_dragCode = 0;
      if (m_owner->HasCapture()) m_owner->ReleaseMouse();
      m_pressedCode = 0;
      DrawFrame();
      // A release without any movement goes on to the ordinary button-up code below.
      if (moved) return true;
    }
  }
  if (t == wxEVT_MOTION) {
    if (code == HTCLIENT) {
      if (m_hoverCode != 0) {
        m_hoverCode = m_lastHoverCode = 0;
        DrawFrame();
      }
      return false;
    }
    m_owner->SetCursor(wxCursor(CursorFor(code)));
    m_hoverCode = code;
    m_pressedCode = 0;
    // Motion events come in quick succession, so the frame is repainted only when the pointer
    // reaches another part of it.
    if (code != m_lastHoverCode) {
      m_lastHoverCode = code;
      DrawFrame();
    }
    return true;
  }
  if (t == wxEVT_LEAVE_WINDOW) {
    if (m_hoverCode != 0 && m_dragCode == 0) {
      m_hoverCode = m_lastHoverCode = 0;
      DrawFrame();
    }
    return false;
  }
  if (t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK) {
    // Where the caption does not move the window, a press on it is treated as a press on the
    // contents and passed on.
    if (code == HTCAPTION && !m_captionMoves) code = HTCLIENT;
    if (code == HTCLIENT) return false;
    m_pressedCode = m_hoverCode = code;
    // Edges and caption start a drag at the press; the close and minimise buttons only change
    // their look here and act on release. The mouse is captured so that motion still arrives when
    // the pointer leaves the window.
    if (IsSizingHit(code) || code == HTCAPTION) {
      {
        m_dragCode = code;
        m_dragMoved = false;
        m_dragStart = m_owner->ClientToScreen(p);
        m_dragRect = m_owner->GetRect();
        if (!m_owner->HasCapture()) m_owner->CaptureMouse();
      }
    } else if (code == HTSYSMENU) {
      TrackSystemMenu(p);
    }
    DrawFrame();
    return true;
  }
  if (t == wxEVT_LEFT_UP) {
    // Acting on release lets the user cancel by moving off the button first. The codes are cleared
    // before Close, because closing may destroy the window, and no member is used afterwards.
    if (code == HTCLOSE) {
      m_pressedCode = m_hoverCode = 0;
      m_owner->Close();
      return true;
    }
    if (code == HTMINBUTTON) {
      m_pressedCode = m_hoverCode = 0;
      OnSysCommand(SC_MINIMIZE);
      return true;
    }
    if (m_pressedCode != 0) {
      m_pressedCode = 0;
      DrawFrame();
    }
    return code != HTCLIENT;
  }
  if (t == wxEVT_RIGHT_DOWN) {
    if (code == HTCAPTION) TrackSystemMenu(p);
    return code != HTCLIENT;
  }
  if (t == wxEVT_RIGHT_UP) return code != HTCLIENT;
  return false;
}

// Sees the owner's events before its own handlers do. True ends the handling, and Default passes
// the event on. Without a loaded theme all events pass through, which leaves the window with its
// plain behaviour.
bool CDialogSkin::WindowProc(wxEvent& event) {
  if (m_owner == nullptr || !m_loaded) return Default();
  wxEventType t = event.GetEventType();
  if (auto* me = dynamic_cast<wxMouseEvent*>(&event)) {
    if (OnMouse(*me)) return true;
    return Default();
  }
  if (t == wxEVT_MOUSE_CAPTURE_LOST) {
    // wx requires a window that captures the mouse to handle the loss of capture; the drag ends
    // here because its button-up may never arrive.
    m_dragCode = 0;
    return true;
  }
  if (t == wxEVT_ACTIVATE) {
    m_active = static_cast<wxActivateEvent&>(event).GetActive();
    Default();
    DrawFrame();
    return true;
  }
  if (t == wxEVT_SIZE) {
    // The window handles its new size first; then the frame is repainted and the shape, which
    // depends on the width, is rebuilt.
    Default();
    m_owner->Refresh();
    UpdateShape();
    return true;
  }
  if (t == wxEVT_SHOW) {
    if (static_cast<wxShowEvent&>(event).IsShown()) m_owner->Raise();
    return Default();
  }
  if (t == wxEVT_DASH_SYSCOMMAND) {
    OnSysCommand(static_cast<wxCommandEvent&>(event).GetInt());
    return true;
  }
  if (t == wxEVT_MENU) {
    // An item of the window's system menu, chosen from the tracked menu.
    int menuId = static_cast<wxCommandEvent&>(event).GetId();
    auto* owner = dynamic_cast<ISystemMenuOwner*>(m_owner);
    wxMenu* sys = owner ? owner->GetSystemMenu() : nullptr;
    // Menu events from other menus pass here too; only items found in the system menu are
    // translated into system commands.
    if (sys == nullptr || sys->FindItem(menuId) == nullptr) return Default();
    int id = SysCommandForMenuId(menuId);
    // These three change the skin's own state and are carried out directly; other commands are
    // sent to the window.
    if (id == SC_MAXIMIZE || id == SC_MINIMIZE || id == SC_RESTORE)
      OnSysCommand(id);
    else
      SendSysCommand(m_owner, id);
    DrawFrame();
    return true;
  }
  return Default();
}
