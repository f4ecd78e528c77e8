#pragma once
// Geometry of a skinned window frame: the four border images cut into fixed
// and tiled pieces, the caption buttons placed from the right edge, the
// caption text box and the hit test of every edge, corner and button. It
// works on image sizes only; the window class draws the blits it returns.

#include <utility>
#include <vector>

#include "ui/FrameTheme.h"
#include "ui/UiTypes.h"

// Hit-test codes, with the values the frame's mouse handling compares.
enum HitCode : int {
  HTNOWHERE = 0,
  HTCLIENT = 1,
  HTCAPTION = 2,
  HTSYSMENU = 3,
  HTMINBUTTON = 8,
  HTMAXBUTTON = 9,
  HTLEFT = 10,
  HTRIGHT = 11,
  HTTOP = 12,
  HTTOPLEFT = 13,
  HTTOPRIGHT = 14,
  HTBOTTOM = 15,
  HTBOTTOMLEFT = 16,
  HTBOTTOMRIGHT = 17,
  HTCLOSE = 20,
};
constexpr bool IsSizingHit(int code) { return code >= HTLEFT && code <= HTBOTTOMRIGHT; }

// The caption buttons a frame image may hold.
enum class FrameButton { Close, Minimise, Maximise, Restore };

class CFrameGeometry {
 public:
  static constexpr int kSmallIcon = 16;  // small-icon width and height
  static constexpr int kIconTop = 5;     // top of the caption icon

  // Border image sizes and their piece keys; computes caption height, border
  // widths and the piece columns/rows. Keys that fall outside an image are
  // clamped to it, so a small image never makes a piece read past its edge.
  void SetBorders(ui::Size top, ui::Size left, ui::Size right, ui::Size bottom,
                  const FrameTheme& theme);
  // A caption button image of `imageSize` holding `frames` frames side by side,
  // placed by the theme's XCoord/YCoord.
  void SetButton(FrameButton which, ui::Size imageSize, int frames, int x, int y);
  void ClearButtons();
  // Styles the window had when the skin was installed.
  void SetRemembered(bool sysMenu, bool minimizeBox) {
    m_sysMenu = sysMenu;
    m_minimizeBox = minimizeBox;
  }
  bool RememberedSysMenu() const { return m_sysMenu; }
  bool RememberedMinimizeBox() const { return m_minimizeBox; }

  int CaptionHeight() const { return m_captionHeight; }
  int LeftWidth() const { return m_leftWidth; }
  int RightWidth() const { return m_rightWidth; }
  int BottomHeight() const { return m_bottomHeight; }
  ui::Size TopImage() const { return m_top; }
  ui::Size LeftImage() const { return m_left; }
  ui::Size RightImage() const { return m_right; }
  ui::Size BottomImage() const { return m_bottom; }
  int TopStart() const { return m_topStart; }
  int TopMiddleEnd() const { return m_topMidEnd; }

  // A button's rectangle as stored (x measured from the right edge) and in
  // window coordinates for a window `windowWidth` wide; empty when its image
  // is not loaded.
  ui::Rect StoredButtonRect(FrameButton which) const;
  ui::Rect ButtonRect(FrameButton which, int windowWidth) const;
  // Source rectangle of frame `frame` of a caption button: the button
  // rectangle's width, the close image's height.
  ui::Rect ButtonFrameSource(FrameButton which, int frame) const;

  int HitTest(int x, int y, int width, int height) const;

  // Blits of one border drawn at (x, y) over `length`; `active` picks the
  // first half of the image (upper half, or left half for the side borders).
  enum class Edge { Top, Left, Right, Bottom };
  std::vector<ui::Blit> EdgeBlits(Edge edge, int x, int y, int length, bool active) const;
  // DrawEdges: top, left, right and bottom borders of the whole window.
  std::vector<std::pair<Edge, ui::Blit>> FrameBlits(int width, int height, bool active) const;
  // The caption strip (width x caption height): top, then left and right edges
  // drawn at their full image height.
  std::vector<std::pair<Edge, ui::Blit>> CaptionBlits(int width, bool active) const;

  ui::Rect TitleTextBox(int textShift, int textShiftVert, int width) const;
  ui::Size MinTrackSize() const;

 private:
  ui::Size m_top, m_left, m_right, m_bottom;
  int m_captionHeight = 0, m_leftWidth = 0, m_rightWidth = 0, m_bottomHeight = 0;
  int m_topStart = 0, m_topMidEnd = 1;
  int m_leftStart = 0, m_leftMidEnd = 1;
  int m_rightStart = 0, m_rightMidEnd = 1;
  int m_bottomStart = 0, m_bottomMidEnd = 1;
  ui::Rect m_buttons[4];   // stored rectangles
  int m_closeImageHeight = 0;
  bool m_sysMenu = true, m_minimizeBox = true;
};

// Horizontal three-piece edge: the fixed start piece [0, start), the middle
// piece [start, midEnd) tiled, the end piece [midEnd, imageWidth - 1) ending
// at x + length - endInset. Source rows are `rowTop`..`rowBottom`.
std::vector<ui::Blit> HorizontalEdgeBlits(ui::Size image, int start, int midEnd, int rowTop,
                                          int rowBottom, int x, int y, int length, int endInset);
// Vertical three-piece edge: rows instead of columns, the end piece
// [midEnd, imageHeight) ending exactly at y + length.
std::vector<ui::Blit> VerticalEdgeBlits(ui::Size image, int start, int midEnd, int colLeft,
                                        int colRight, int x, int y, int length);
