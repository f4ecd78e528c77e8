/*
 * Turns border image sizes and theme keys into copy rectangles, button places and hit codes for a
 * skinned window. SetBorders comes first: it cuts each image into a start, a tiled middle and an
 * end. SetButton stores rectangles measured from the right edge, which ButtonRect mirrors for a
 * window width and HitTest then probes. Blit lists have to be drawn in their order, since later
 * pieces cover the overrun of earlier ones.
 */
#include "ui/FrameGeometry.h"

#include <algorithm>

using ui::Blit;
using ui::Rect;
using ui::Size;

namespace {

// Splits a side of `length` into [0, start), [start, midEnd) and [midEnd, length). Length 100 with
// keys 30 and 20 gives start 30 and midEnd 80. Where the keys cross, the middle is kept one pixel
// wide: length 10 with keys 50 and 5 gives 9 and 10. Length 0 gives 0 and 0, so nothing is tiled.
void Pieces(int length, int topKey, int botKey, int& start, int& midEnd) {
  start = std::clamp(topKey, 0, std::max(0, length - 1));
  midEnd = length - botKey;
  if (midEnd <= start) midEnd = start + 1;
  midEnd = std::min(midEnd, length);
}

int Index(FrameButton b) { return static_cast<int>(b); }

// Appends a 1:1 copy of `src` to (dx, dy); empty copies are dropped.
void AddCopy(std::vector<Blit>& out, Rect src, int dx, int dy) {
  if (src.IsEmpty()) return;
  out.push_back({src, {dx, dy, dx + src.Width(), dy + src.Height()}});
}

}  // namespace

std::vector<Blit> HorizontalEdgeBlits(Size image, int start, int midEnd, int rowTop,
                                      int rowBottom, int x, int y, int length, int endInset) {
  std::vector<Blit> out;
  if (image.width <= 0 || rowBottom <= rowTop) return out;
  AddCopy(out, {0, rowTop, start, rowBottom}, x, y);
  int t = midEnd - start;
  if (t > 0) {
    // Counts enough tiles to reach the end piece. Width 100, start 30, midEnd 80 and length 250
    // give t 50 and n 4: tiles at 30, 80, 130, 180 and 230, the last cut to 20 by `limit`.
    int n = std::max(0, (length - image.width) / t + 1);
    int limit = x + length;
    for (int k = 0; k <= n; ++k) {
      int dx = x + start + k * t;
      int w = std::min(t, limit - dx);
      if (w <= 0) break;
      AddCopy(out, {start, rowTop, start + w, rowBottom}, dx, y);
    }
  }
  int endWidth = image.width - 1 - midEnd;
  if (endWidth > 0) {
    int endX = x + length - endInset;
    // Appended last so that it covers the tiles beneath it: in the same example, with no inset, 19
    // columns land from 231 up to 250.
    AddCopy(out, {midEnd, rowTop, midEnd + endWidth, rowBottom}, endX - endWidth, y);
  }
  return out;
}

std::vector<Blit> VerticalEdgeBlits(Size image, int start, int midEnd, int colLeft, int colRight,
                                    int x, int y, int length) {
  std::vector<Blit> out;
  if (image.height <= 0 || colRight <= colLeft) return out;
  AddCopy(out, {colLeft, 0, colRight, start}, x, y);
  int t = midEnd - start;
  if (t > 0) {
    // Height 60, start 10, midEnd 40 and length 100 give n 2: tiles at 10, 40 and 70, then the
    // 20-row end piece covers 80 to 100.
    int n = std::max(0, (length - image.height) / t + 1);
    int limit = y + length;
    for (int k = 0; k <= n; ++k) {
      int dy = y + start + k * t;
      int h = std::min(t, limit - dy);
      if (h <= 0) break;
      AddCopy(out, {colLeft, start, colRight, start + h}, x, dy);
    }
  }
  int endHeight = image.height - midEnd;
  if (endHeight > 0)
    AddCopy(out, {colLeft, midEnd, colRight, image.height}, x, y + length - endHeight);
  return out;
}

void CFrameGeometry::SetBorders(Size top, Size left, Size right, Size bottom,
                                const FrameTheme& theme) {
  m_top = top;
  m_left = left;
  m_right = right;
  m_bottom = bottom;
  // Each image holds an active and an inactive half, so a top image 60 high gives a caption of 30.
  m_captionHeight = top.height / 2;
  m_leftWidth = left.width / 2;
  m_rightWidth = right.width / 2;
  m_bottomHeight = bottom.height / 2;
  // For the top and bottom images the keys named Height count columns, since these edges are tiled
  // sideways.
  Pieces(top.width, theme.topTopHeight, theme.topBotHeight, m_topStart, m_topMidEnd);
  Pieces(left.height, theme.leftTopHeight, theme.leftBotHeight, m_leftStart, m_leftMidEnd);
  Pieces(right.height, theme.rightTopHeight, theme.rightBotHeight, m_rightStart, m_rightMidEnd);
  Pieces(bottom.width, theme.bottomTopHeight, theme.bottomBotHeight, m_bottomStart,
         m_bottomMidEnd);
}

void CFrameGeometry::ClearButtons() {
  for (Rect& r : m_buttons) r = {};
  m_closeImageHeight = 0;
}

void CFrameGeometry::SetButton(FrameButton which, Size image, int frames, int x, int y) {
  int w = image.width / std::max(1, frames);
  int h = image.height;
  Rect r;
  // x counts leftwards from the window's right edge. Close ignores y, and Minimise reaches from
  // the top down to y + h.
  switch (which) {
    case FrameButton::Close:
      r = {x + 30 - w, 0, x + 30, h};
      m_closeImageHeight = h;
      break;
    case FrameButton::Minimise:
      r = {x + 19 - w, 0, x + 19, y + h};
      break;
    case FrameButton::Maximise:
    case FrameButton::Restore:
      r = {x - w, y, x, y + h};
      break;
  }
  m_buttons[Index(which)] = r;
}

Rect CFrameGeometry::StoredButtonRect(FrameButton which) const { return m_buttons[Index(which)]; }

// Mirrors the stored rectangle: 10 to 40 in a window 800 wide becomes 760 to 790.
Rect CFrameGeometry::ButtonRect(FrameButton which, int windowWidth) const {
  Rect s = m_buttons[Index(which)];
  if (s.IsEmpty()) return {};
  return {windowWidth - s.right, s.top, windowWidth - s.left, s.bottom};
}

Rect CFrameGeometry::ButtonFrameSource(FrameButton which, int frame) const {
  int w = m_buttons[Index(which)].Width();
  return {frame * w, 0, (frame + 1) * w, m_closeImageHeight};
}

// The first match wins, so the order of the tests is part of the result: the buttons and the icon
// lie over the caption and must be tested before it.
int CFrameGeometry::HitTest(int x, int y, int W, int H) const {
  const int lw = m_leftWidth, rw = m_rightWidth, ch = m_captionHeight, bh = m_bottomHeight;
  // Without a system menu the close button counts as caption, while a missing minimise box lets
  // the point fall through to the tests below.
  if (ButtonRect(FrameButton::Close, W).Contains(x, y)) return m_sysMenu ? HTCLOSE : HTCAPTION;
  if (m_minimizeBox && ButtonRect(FrameButton::Minimise, W).Contains(x, y)) return HTMINBUTTON;
  if (Rect{lw, kIconTop, lw + kSmallIcon, kIconTop + kSmallIcon}.Contains(x, y)) return HTSYSMENU;
  if (Rect{0, 0, lw, ch}.Contains(x, y)) return HTTOPLEFT;
  if (Rect{W - lw, 0, W, ch}.Contains(x, y)) return HTTOPRIGHT;
  if (Rect{0, H - bh, lw, H}.Contains(x, y)) return HTBOTTOMLEFT;
  if (Rect{W - rw, H - bh, W, H}.Contains(x, y)) return HTBOTTOMRIGHT;
  if (Rect{0, ch, lw, H - bh}.Contains(x, y)) return HTLEFT;
  if (Rect{W - rw, ch, W, H - bh}.Contains(x, y)) return HTRIGHT;
  if (Rect{lw, H - bh, W - rw, H}.Contains(x, y)) return HTBOTTOM;
  if (Rect{lw, 0, W - rw, bh}.Contains(x, y)) return HTTOP;
  if (Rect{lw, kIconTop, W - rw, ch}.Contains(x, y)) return HTCAPTION;
  return HTCLIENT;
}

std::vector<Blit> CFrameGeometry::EdgeBlits(Edge edge, int x, int y, int length,
                                            bool active) const {
  switch (edge) {
    case Edge::Top: {
      int half = m_top.height / 2;
      return HorizontalEdgeBlits(m_top, m_topStart, m_topMidEnd, active ? 0 : half,
                                 active ? half : m_top.height, x, y, length, 0);
    }
    case Edge::Bottom: {
      int half = m_bottom.height / 2;
      return HorizontalEdgeBlits(m_bottom, m_bottomStart, m_bottomMidEnd, active ? 0 : half,
                                 active ? half : m_bottom.height, x, y, length, 1);
    }
    case Edge::Left: {
      int half = m_left.width / 2;
      return VerticalEdgeBlits(m_left, m_leftStart, m_leftMidEnd, active ? 0 : half,
                               active ? half : m_left.width, x, y, length);
    }
    case Edge::Right: {
      int half = m_right.width / 2;
      return VerticalEdgeBlits(m_right, m_rightStart, m_rightMidEnd, active ? 0 : half,
                               active ? half : m_right.width, x, y, length);
    }
  }
  return {};
}

std::vector<std::pair<CFrameGeometry::Edge, Blit>> CFrameGeometry::FrameBlits(int W, int H,
                                                                            bool active) const {
  std::vector<std::pair<Edge, Blit>> out;
  auto add = [&](Edge e, int x, int y, int len) {
    for (const Blit& b : EdgeBlits(e, x, y, len, active)) out.emplace_back(e, b);
  };
  // The extra column makes the top edge end one column inside the right border, which comes later
  // in the list and covers it.
  add(Edge::Top, m_leftWidth, 0, W - m_rightWidth - m_leftWidth + 1);
  add(Edge::Left, 0, 0, H);
  add(Edge::Right, W - m_rightWidth, 0, H);
  add(Edge::Bottom, m_leftWidth, H - m_bottomHeight, W - m_rightWidth - m_leftWidth);
  return out;
}

std::vector<std::pair<CFrameGeometry::Edge, Blit>> CFrameGeometry::CaptionBlits(
    int W, bool active) const {
  std::vector<std::pair<Edge, Blit>> out;
  auto add = [&](Edge e, int x, int y, int len) {
    for (const Blit& b : EdgeBlits(e, x, y, len, active)) out.emplace_back(e, b);
  };
  add(Edge::Top, m_leftWidth, 0, W - m_rightWidth - m_leftWidth + 1);
  add(Edge::Left, 0, 0, m_left.height);
  add(Edge::Right, W - m_rightWidth, 0, m_right.height);
  return out;
}

// The right limit keeps clear of the top image's end piece: a 100 wide image with midEnd 80 in a
// width of 500 gives 480.
Rect CFrameGeometry::TitleTextBox(int textShift, int textShiftVert, int W) const {
  return {textShift, textShiftVert, W - m_top.width + m_topMidEnd, m_captionHeight};
}

// Adds whole image widths, both halves included: 100 for the top and 16 for each side give 132,
// although a side is drawn only 8 wide.
Size CFrameGeometry::MinTrackSize() const {
  return {m_top.width + m_left.width + m_right.width, m_left.height + 20};
}
