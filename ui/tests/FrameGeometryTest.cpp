/*
 * Checks the arithmetic that turns skin image sizes and theme numbers into a window frame: border
 * widths, button places, hit-test codes and the blits that paint each edge. Nothing is drawn;
 * sizes go in through SetBorders and SetButton, and the tests compare the rectangles and codes
 * that come out. Rectangles are half-open, so right and bottom lie one past the last pixel. Each
 * border image holds an active and an inactive look, which is why a border is half as thick as its
 * image.
 */
#include <gtest/gtest.h>

#include "ui/FrameGeometry.h"

namespace {

using ui::Blit;
using ui::Rect;

// A frame of 48-pixel top image (caption 24), side borders 4 wide, bottom 4
// high; close image 48x16 in three frames at XCoord 8, minimise at 30.
CFrameGeometry MakeFrame(bool sysMenu = true, bool minBox = true) {
  FrameTheme t;
  t.topTopHeight = 40;
  t.topBotHeight = 60;
  CFrameGeometry g;
  g.SetBorders({200, 48}, {8, 60}, {8, 60}, {200, 8}, t);
  g.SetButton(FrameButton::Close, {48, 16}, 3, 8, 0);
  g.SetButton(FrameButton::Minimise, {48, 16}, 3, 30, 0);
  // The flags decide whether close and minimise answer a hit test. The button images stay set
  // either way, so a point on a switched-off button falls through to the caption.
  g.SetRemembered(sysMenu, minBox);
  return g;
}

TEST(FrameGeometry, SizesAndButtonsFromImages) {
  CFrameGeometry g = MakeFrame();
  EXPECT_EQ(g.CaptionHeight(), 24);
  EXPECT_EQ(g.LeftWidth(), 4);
  EXPECT_EQ(g.RightWidth(), 4);
  EXPECT_EQ(g.BottomHeight(), 4);
  EXPECT_EQ(g.StoredButtonRect(FrameButton::Close), (Rect{22, 0, 38, 16}));
  // Stored rectangles are measured leftwards from the window's right edge, so buttons follow it
  // when the width changes: at width 300 the stored 22 to 38 becomes 300 - 38 = 262 to 300 - 22 =
  // 278.
  EXPECT_EQ(g.ButtonRect(FrameButton::Close, 300), (Rect{262, 0, 278, 16}));
  EXPECT_EQ(g.ButtonRect(FrameButton::Minimise, 300), (Rect{251, 0, 267, 16}));
  EXPECT_EQ(g.ButtonRect(FrameButton::Maximise, 300), Rect{});
  EXPECT_EQ(g.ButtonFrameSource(FrameButton::Close, 2), (Rect{32, 0, 48, 16}));
  g.SetButton(FrameButton::Maximise, {30, 10}, 3, 50, 3);
  EXPECT_EQ(g.StoredButtonRect(FrameButton::Maximise), (Rect{40, 3, 50, 13}));
  EXPECT_EQ(g.MinTrackSize(), (ui::Size{216, 80}));
  EXPECT_EQ(g.TitleTextBox(30, 2, 300), (Rect{30, 2, 240, 24}));
}

TEST(FrameGeometry, OddTopHeightRoundsDownAndPiecesStayInsideTheImage) {
  FrameTheme t;
  t.topTopHeight = 10;
  t.topBotHeight = 500;  // middle end before the start: one column
  t.leftTopHeight = 900;  // beyond the image
  CFrameGeometry g;
  g.SetBorders({100, 31}, {6, 40}, {6, 40}, {100, 6}, t);
  EXPECT_EQ(g.CaptionHeight(), 15);
  EXPECT_EQ(g.TopStart(), 10);
  EXPECT_EQ(g.TopMiddleEnd(), 11);
  // Even with numbers far beyond the images, each source piece must be non-empty and lie within
  // its own image, or a blit would read pixels that do not exist.
  for (auto& [edge, b] : g.FrameBlits(300, 200, true)) {
    ui::Size img = edge == CFrameGeometry::Edge::Top      ? g.TopImage()
                   : edge == CFrameGeometry::Edge::Left   ? g.LeftImage()
                   : edge == CFrameGeometry::Edge::Right  ? g.RightImage()
                                                          : g.BottomImage();
    EXPECT_GE(b.src.left, 0);
    EXPECT_GE(b.src.top, 0);
    EXPECT_LE(b.src.right, img.width);
    EXPECT_LE(b.src.bottom, img.height);
    EXPECT_FALSE(b.src.IsEmpty());
  }
}

TEST(FrameGeometry, HitTestEveryEdgeCornerAndButton) {
  // The points also fix the order of the checks: (262, 0) lies on both the close button and the
  // 4-pixel top edge, and the button wins. The top corners are as high as the caption, 4 by 24, so
  // the left edge starts only at y 24.
  const int W = 300, H = 200;
  struct Case {
    int x, y, code;
    const char* what;
  } cases[] = {
      {262, 0, HTCLOSE, "close, left-top corner inclusive"},
      {277, 15, HTCLOSE, "close, last pixel"},
      {278, 5, HTCAPTION, "right of close (exclusive)"},
      {251, 5, HTMINBUTTON, "minimise"},
      {4, 5, HTSYSMENU, "icon top-left"},
      {19, 20, HTSYSMENU, "icon bottom-right"},
      {0, 0, HTTOPLEFT, "top-left corner"},
      {3, 23, HTTOPLEFT, "top-left corner, bottom of caption"},
      {296, 0, HTTOPRIGHT, "top-right corner"},
      {299, 23, HTTOPRIGHT, "top-right corner, bottom of caption"},
      {0, 199, HTBOTTOMLEFT, "bottom-left"},
      {3, 196, HTBOTTOMLEFT, "bottom-left inner"},
      {299, 199, HTBOTTOMRIGHT, "bottom-right"},
      {296, 196, HTBOTTOMRIGHT, "bottom-right inner"},
      {0, 24, HTLEFT, "left edge top"},
      {3, 195, HTLEFT, "left edge bottom"},
      {299, 100, HTRIGHT, "right edge"},
      {4, 196, HTBOTTOM, "bottom edge start"},
      {295, 199, HTBOTTOM, "bottom edge end"},
      {100, 0, HTTOP, "top edge"},
      {100, 3, HTTOP, "top edge, as thick as the bottom border"},
      {100, 4, HTCLIENT, "between top edge and caption"},
      {100, 5, HTCAPTION, "caption"},
      {295, 23, HTCAPTION, "caption right end"},
      {100, 24, HTCLIENT, "client"},
      {295, 195, HTCLIENT, "client bottom-right"},
  };
  CFrameGeometry g = MakeFrame();
  for (const Case& c : cases) EXPECT_EQ(g.HitTest(c.x, c.y, W, H), c.code) << c.what;

  CFrameGeometry noSys = MakeFrame(false, false);
  EXPECT_EQ(noSys.HitTest(262, 5, W, H), HTCAPTION) << "close without a system menu";
  EXPECT_EQ(noSys.HitTest(251, 5, W, H), HTCAPTION) << "minimise without the style";

  CFrameGeometry noButtons = MakeFrame();
  noButtons.ClearButtons();
  EXPECT_EQ(noButtons.HitTest(262, 5, W, H), HTCAPTION);
}

TEST(FrameGeometry, ThreePieceHorizontalEdge) {
  // 20 wide: start piece [0,5), middle [5,15) tiled, end piece [15,19).
  auto blits = HorizontalEdgeBlits({20, 8}, 5, 15, 0, 4, 4, 0, 47, 0);
  // The edge starts at x 4 and is 47 long, so it ends at 51 and its 4-pixel end piece starts at
  // 47. Tiles begin at 9 and repeat every 10 pixels as long as they start before 47. The last one
  // reaches 49, and the end piece, last in the list, covers the overlap.
  std::vector<Blit> expected = {
      {{0, 0, 5, 4}, {4, 0, 9, 4}},
      {{5, 0, 15, 4}, {9, 0, 19, 4}},
      {{5, 0, 15, 4}, {19, 0, 29, 4}},
      {{5, 0, 15, 4}, {29, 0, 39, 4}},
      {{5, 0, 15, 4}, {39, 0, 49, 4}},
      {{15, 0, 19, 4}, {47, 0, 51, 4}},
  };
  EXPECT_EQ(blits, expected);
  // The bottom border's end piece ends one pixel earlier; a short edge cuts its tile.
  auto bottom = HorizontalEdgeBlits({20, 8}, 5, 15, 4, 8, 0, 0, 12, 1);
  // The tile that starts at 5 is cut where the edge ends, at 12, so only source columns 5 to 12
  // are used. It is not cut at the end piece, which lies at 7 to 11 and must therefore be painted
  // after it.
  std::vector<Blit> expectedBottom = {
      {{0, 4, 5, 8}, {0, 0, 5, 4}},
      {{5, 4, 12, 8}, {5, 0, 12, 4}},
      {{15, 4, 19, 8}, {7, 0, 11, 4}},
  };
  EXPECT_EQ(bottom, expectedBottom);
}

TEST(FrameGeometry, ThreePieceVerticalEdgeAndLooks) {
  FrameTheme t;
  t.leftTopHeight = 10;
  t.leftBotHeight = 10;
  CFrameGeometry g;
  g.SetBorders({100, 20}, {8, 30}, {8, 30}, {100, 8}, t);
  auto active = g.EdgeBlits(CFrameGeometry::Edge::Left, 0, 0, 45, true);
  // The middle rows 10 to 20 repeat at 10, 20 and 30; the end piece starts at 45 - 10 = 35 and
  // covers the last five rows of the third tile.
  std::vector<Blit> expected = {
      {{0, 0, 4, 10}, {0, 0, 4, 10}},
      {{0, 10, 4, 20}, {0, 10, 4, 20}},
      {{0, 10, 4, 20}, {0, 20, 4, 30}},
      {{0, 10, 4, 20}, {0, 30, 4, 40}},
      {{0, 20, 4, 30}, {0, 35, 4, 45}},
  };
  EXPECT_EQ(active, expected);
  auto inactive = g.EdgeBlits(CFrameGeometry::Edge::Left, 0, 0, 45, false);
  ASSERT_FALSE(inactive.empty());
  // Side images hold the two looks side by side, so the inactive source moves right by 4. The top
  // image stacks them, so there it moves down by 10.
  EXPECT_EQ(inactive[0].src, (Rect{4, 0, 8, 10}));
  auto top = g.EdgeBlits(CFrameGeometry::Edge::Top, 0, 0, 50, false);
  EXPECT_EQ(top[0].src.top, 10);
  EXPECT_EQ(top[0].src.bottom, 20);
}

}  // namespace
