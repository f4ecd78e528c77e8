#pragma once
// The frame skin: a hook on a top-level window that draws the caption,
// borders and caption buttons from a theme file's bitmaps. GTK cannot paint
// outside a window's client area, so the skinned window is made borderless
// and the frame is drawn inside it: the window grows by the frame and its
// controls move by the frame's left width and caption height. The hook hit
// tests the frame, moves and resizes the window, runs the caption buttons and
// the system menu, and shapes the window by the key colour when the theme
// asks for it.

#include <wx/toplevel.h>

#include <string>

#include "ui/FrameGeometry.h"
#include "ui/FrameTheme.h"
#include "ui/SkinBitmap.h"
#include "ui/SubclassWnd.h"

class CDialogSkin : public CSubclassWnd {
 public:
  CDialogSkin();
  ~CDialogSkin() override;

  bool LoadSkin(const std::string& themePath);
  // False without a window or a loaded theme.
  bool SkinWindow(wxTopLevelWindow* window);
  // Repaints the frame now.
  void DrawFrame();
  // Paints the frame into the owner's paint DC.
  void PaintFrame(wxDC& dc);

  bool IsLoaded() const { return m_loaded; }
  bool IsActive() const { return m_active; }
  // The area inside the frame, in window coordinates.
  ui::Rect InnerRect() const;
  int HitTest(const wxPoint& p) const;
  int HoverCode() const { return m_hoverCode; }
  int PressedCode() const { return m_pressedCode; }
  const CFrameGeometry& Geometry() const { return m_geo; }
  const FrameTheme& Theme() const { return m_theme; }
  // A caption press on this window does not move it (tab container, pop-up).
  void SetCaptionMoves(bool moves) { m_captionMoves = moves; }

  // The window that receives the layout messages of every skinned frame.
  static void SetMainWindow(wxWindow* window) { s_mainWindow = window; }

  // 0 normal, 1 maximised (full layout), 2 hidden.
  int m_nState = 0;

 private:
  bool WindowProc(wxEvent& event) override;
  bool OnMouse(wxMouseEvent& e);
  void OnSysCommand(int command);
  void TrackSystemMenu(const wxPoint& clientPoint);
  void UpdateShape();
  void ApplyFrameLayout(bool on);
  void DragTo(const wxPoint& screen);
  wxBitmap ComposeCaption(int width, bool active) const;
  void UnloadImages();

  FrameTheme m_theme;
  CFrameGeometry m_geo;
  CSkinBitmap m_top, m_left, m_right, m_bottom, m_dialog;
  CSkinBitmap m_min, m_max, m_close, m_restore;
  bool m_loaded = false;
  bool m_active = true;
  int m_lastHoverCode = 0, m_hoverCode = 0, m_pressedCode = 0;
  int m_prevState = 0;
  bool m_rememberedThickFrame = false, m_rememberedMaximizeBox = false;
  bool m_captionMoves = true;
  wxTopLevelWindow* m_owner = nullptr;
  // The frame layout in force on the owner (insets applied to its controls).
  bool m_layoutApplied = false;
  int m_insetLeft = 0, m_insetTop = 0, m_insetRight = 0, m_insetBottom = 0;
  // Moving or sizing by the frame.
  int m_dragCode = 0;
  bool m_dragMoved = false;
  wxPoint m_dragStart;
  wxRect m_dragRect;

  static wxWindow* s_mainWindow;
};
