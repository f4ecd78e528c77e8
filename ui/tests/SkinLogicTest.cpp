/*
 * Checks the calculations behind the skinned controls with plain values, so no window is opened
 * and nothing is drawn. Pixels, sizes, ranges and mouse events go in, and the rectangles, colours,
 * action flags or argument lists that come back are compared with results worked out by hand.
 * Rectangles are written left, top, right, bottom, with right and bottom one past the last pixel.
 * The tests share no objects, and only the opener test writes to disk, through a temporary file
 * that it removes again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ui/HeaderArrow.h"
#include "ui/KeyRegion.h"
#include "ui/LinkTarget.h"
#include "ui/MenuBarHop.h"
#include "ui/MeterModel.h"
#include "ui/NumberChars.h"
#include "ui/SkinButtonState.h"
#include "ui/SkinPieces.h"
#include "ui/TabColors.h"

namespace {

using ui::Blit;
using ui::Rect;

// Pixels from a picture: '#' opaque grey, '.' magenta, 'k' black.
std::vector<uint8_t> Pixels(const std::vector<std::string>& rows) {
  std::vector<uint8_t> rgb;
  for (const std::string& r : rows)
    for (char c : r) {
      // Grey is the default, so '#' needs no case of its own. Rows follow each other without
      // padding: 6 pixels take 18 bytes, the stride that the region test passes.
      uint8_t px[3] = {0x80, 0x80, 0x80};
      if (c == '.') px[0] = 0xFF, px[1] = 0, px[2] = 0xFF;
      if (c == 'k') px[0] = px[1] = px[2] = 0;
      rgb.insert(rgb.end(), px, px + 3);
    }
  return rgb;
}

TEST(KeyRegion, RunsOfNonKeyPixelsPerRow) {
  std::vector<std::string> rows = {
      "......",  // all key: no rectangle
      "######",  // all opaque: one full-width run
      "#..##.",
      ".#k#.#",  // black is not the key
  };
  auto rgb = Pixels(rows);
  auto rects = RegionRectsFromRgb(rgb.data(), 6, 4, 18, kKeyMagenta);
  // Runs come row by row, left to right, and are not merged downwards. Row 2, "#..##.", gives
  // columns 0-1 and 3-5; in row 3 the black pixel stays inside the run 1-4.
  std::vector<Rect> expected = {
      {0, 1, 6, 2}, {0, 2, 1, 3}, {3, 2, 5, 3}, {1, 3, 4, 4}, {5, 3, 6, 4},
  };
  EXPECT_EQ(rects, expected);
  // A zero width or a null pixel pointer must give an empty list, not a read of the data.
  EXPECT_TRUE(RegionRectsFromRgb(rgb.data(), 0, 4, 18, kKeyMagenta).empty());
  EXPECT_TRUE(RegionRectsFromRgb(nullptr, 6, 4, 18, kKeyMagenta).empty());
  // Another key: only the black pixel is a hole.
  auto black = RegionRectsFromRgb(rgb.data() + 3 * 18, 6, 1, 18, 0x000000);
  // Row numbers count from the pointer passed in, so the picture's row 3 is reported as row 0
  // here. The magenta pixels now count as solid and only column 2 splits the row.
  EXPECT_EQ(black, (std::vector<Rect>{{0, 0, 2, 1}, {3, 0, 6, 1}}));
}

TEST(ButtonSkin, FramesByState) {
  EXPECT_EQ(ButtonFrameForState(kDrawNormal), 0);
  EXPECT_EQ(ButtonFrameForState(kDrawHover), 3);
  EXPECT_EQ(ButtonFrameForState(kDrawPressed), 1);
  EXPECT_EQ(ButtonFrameForState(kDrawFocus), 3);
  EXPECT_EQ(ButtonFrameForState(kDrawDisabled), 2);
  // An unknown state gives -1, which callers must not use as a frame index.
  EXPECT_EQ(ButtonFrameForState(5), -1);
  // The expected frame width is 103 / 5 = 20 with the remaining 3 pixels unused, so frame 3 starts
  // at 60. With a width of 4 the division gives 0 and the frame is empty.
  EXPECT_EQ(ButtonFrameRect({103, 20}, 3), (Rect{60, 0, 80, 20}));
  EXPECT_TRUE(ButtonFrameRect({4, 20}, 1).IsEmpty());
}

TEST(ButtonSkin, NinePieceRectangles) {
  // Frame 20x16 at x 40, corners 3 (top) 4 (bottom) 5 (left) 6 (right) onto 100x30.
  auto blits = NinePieceBlits({40, 0, 60, 16}, {100, 30}, {3, 4, 5, 6});
  // The order counts as well, since whole vectors are compared: corners, top and bottom edges,
  // left and right edges, centre. Corners keep their size, while the middle stretches from 20 - 5
  // - 6 = 9 columns to 100 - 5 - 6 = 89, and from 9 rows to 23.
  std::vector<Blit> expected = {
      {{40, 0, 45, 3}, {0, 0, 5, 3}},
      {{54, 0, 60, 3}, {94, 0, 100, 3}},
      {{40, 12, 45, 16}, {0, 26, 5, 30}},
      {{54, 12, 60, 16}, {94, 26, 100, 30}},
      {{45, 0, 54, 3}, {5, 0, 94, 3}},
      {{45, 12, 54, 16}, {5, 26, 94, 30}},
      {{40, 3, 45, 12}, {0, 3, 5, 26}},
      {{54, 3, 60, 12}, {94, 3, 100, 26}},
      {{45, 3, 54, 12}, {5, 3, 94, 26}},
  };
  EXPECT_EQ(blits, expected);
}

TEST(ButtonSkin, NinePieceOfATooSmallFrameStaysInsideIt) {
  Rect frame{10, 0, 18, 6};  // narrower than left + right, lower than top + bottom
  // The margins need 12 columns and 10 rows, but the frame has 8 by 6 and the target 4 by 4.
  // Pieces may shrink or drop out, but must not read from a neighbouring frame or have an empty
  // target.
  for (const Blit& b : NinePieceBlits(frame, {4, 4}, {5, 5, 6, 6})) {
    EXPECT_GE(b.src.left, frame.left);
    EXPECT_LE(b.src.right, frame.right);
    EXPECT_GE(b.src.top, frame.top);
    EXPECT_LE(b.src.bottom, frame.bottom);
    EXPECT_FALSE(b.dst.IsEmpty());
  }
  EXPECT_TRUE(NinePieceBlits({0, 0, 0, 0}, {40, 20}, {2, 2, 2, 2}).empty());
}

TEST(TabColors, ShadesFillsAndGradient) {
  EXPECT_EQ(LightenColor(0xFFFFFF, 1.4f), 0xFFFFFFu);
  // Channels are clamped one by one: 200 * 1.5 = 300 becomes 255, while 100 becomes 150. A factor
  // below 1 leaves the colour as it is, so lightening can't darken.
  EXPECT_EQ(LightenColor(RGBColor(100, 200, 170), 1.5f), RGBColor(150, 255, 255));
  EXPECT_EQ(LightenColor(RGBColor(100, 0, 0), 0.5f), RGBColor(100, 0, 0));
  // Blue is the high byte of these values, so 0xC8C0C0 is red 192, green 192, blue 200. Fractions
  // are cut off: 192 * 0.9 = 172.8 gives 172. Factors above 1 change nothing and negative ones
  // give black.
  EXPECT_EQ(DarkenColor(0xC8C0C0, 0.9f), RGBColor(172, 172, 180));
  EXPECT_EQ(DarkenColor(0xC8C0C0, 0.75f), RGBColor(144, 144, 150));
  EXPECT_EQ(DarkenColor(0xC8C0C0, 2.0f), 0xC8C0C0u);
  EXPECT_EQ(DarkenColor(0xC8C0C0, -1.0f), 0u);

  const unsigned pages = kTabWhiteUnselected | kTabLightSelected | kTabGradient;
  EXPECT_EQ(TabFillColorFor(pages, true), 0xFFFFFFu);
  EXPECT_EQ(TabFillColorFor(pages, false), 0xFFFFFFu);
  EXPECT_EQ(TabFillColorFor(0, false), RGBColor(172, 172, 180));
  // The grey-edged flag wins over the white-unselected flag, giving the same fill as no flags at
  // all.
  EXPECT_EQ(TabFillColorFor(pages | kTabGreyEdged, false), RGBColor(172, 172, 180));
  EXPECT_EQ(TabTextColorFor(true, 0x123456), 0x123456u);
  EXPECT_EQ(TabTextColorFor(false, 0x123456), 0x0A0A0Au);

  auto bands = GradientBands({10, 20, 50, 27}, 0xFFFFFF, 0xC8C0C0);
  // Seven rows in steps of two make four bands, starting at 20, 22, 24 and 26. The last keeps its
  // full height and so ends at 28, one row past the given bottom.
  ASSERT_EQ(bands.size(), 4u);
  EXPECT_EQ(bands[0].rect, (Rect{10, 20, 50, 22}));
  EXPECT_EQ(bands[0].colour, 0xFFFFFFu);
  // The colour is taken at the band's first row, in whole numbers: 2 * -63 / 7 = -18 gives red and
  // green 237, and 2 * -55 / 7 = -15 gives blue 240.
  EXPECT_EQ(bands[1].colour, RGBColor(255 + 2 * (192 - 255) / 7, 255 + 2 * (192 - 255) / 7,
                                      255 + 2 * (200 - 255) / 7));
  EXPECT_EQ(bands[3].rect, (Rect{10, 26, 50, 28}));
  EXPECT_TRUE(GradientBands({0, 0, 10, 0}, 0, 0).empty());
}

TEST(SkinButtonState, Transitions) {
  using S = CSkinButtonState;
  struct Step {
    char event;  // m inside, o outside, d down, u up, c double click
    unsigned actions;
    int drawState;
  };
  // Each sequence starts with a fresh button, and the flags must match exactly, so an extra
  // repaint or capture request fails too. The name and step number tell which event went wrong.
  auto run = [](const std::vector<Step>& steps, const char* name) {
    CSkinButtonState s;
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& st = steps[i];
      unsigned a = 0;
      switch (st.event) {
        case 'm': a = s.OnMouseMove(true); break;
        case 'o': a = s.OnMouseMove(false); break;
        case 'd': a = s.OnButtonDown(); break;
        case 'u': a = s.OnButtonUp(); break;
        case 'c': a = s.OnDoubleClick(); break;
      }
      EXPECT_EQ(a, st.actions) << name << " step " << i;
      EXPECT_EQ(s.DrawState(true, false), st.drawState) << name << " step " << i;
    }
  };
  // A second move inside asks for the capture again but not for a repaint. The release ends the
  // hover look too, so the button is drawn normal until another move comes in.
  run({{'m', S::kInvalidate | S::kCapture, kDrawHover},
       {'m', S::kCapture, kDrawHover},
       {'d', S::kInvalidate, kDrawPressed},
       {'u', S::kRelease | S::kInvalidate | S::kClick, kDrawNormal}},
      "click");
  run({{'m', S::kInvalidate | S::kCapture, kDrawHover},
       {'d', S::kInvalidate, kDrawPressed},
       {'o', S::kInvalidate, kDrawNormal},  // capture kept while pressed
       {'u', S::kRelease | S::kInvalidate, kDrawNormal}},
      "press, move off, release: no click");
  run({{'o', S::kNone, kDrawNormal},
       {'m', S::kInvalidate | S::kCapture, kDrawHover},
       {'o', S::kInvalidate | S::kRelease, kDrawNormal}},
      "pass over");
  // The first press and release click. The double click then drops the second press and shows
  // hover, so the last release frees the capture without a second click.
  run({{'d', S::kInvalidate, kDrawPressed},
       {'u', S::kRelease | S::kInvalidate | S::kClick, kDrawNormal},
       {'d', S::kInvalidate, kDrawPressed},
       {'c', S::kInvalidate, kDrawHover},
       {'u', S::kRelease | S::kInvalidate, kDrawHover}},
      "double click counts once");
  CSkinButtonState s;
  EXPECT_EQ(s.DrawState(false, true), kDrawDisabled);
  EXPECT_EQ(s.DrawState(true, true), kDrawFocus);
}

TEST(MeterModel, RepaintsOnlyWhenWidthOrTextChanges) {
  CMeterModel m;
  m.SetRange(0, 1000);
  bool repaint = false;
  EXPECT_EQ(m.SetPos(500, 100, repaint), 0);
  EXPECT_TRUE(repaint);
  // SetPos returns the previous position, here 500. At a width of 100, 504 of 1000 still fills 50
  // pixels, so no repaint is asked for although the position is stored.
  EXPECT_EQ(m.SetPos(504, 100, repaint), 500);
  EXPECT_FALSE(repaint);
  m.SetText(u"WCDMA");
  // The text change is reported by the next SetPos, even with the same position. That call also
  // uses it up, and setting an equal text doesn't raise it again.
  m.SetPos(504, 100, repaint);
  EXPECT_TRUE(repaint);
  m.SetText(u"WCDMA");
  m.SetPos(504, 100, repaint);
  EXPECT_FALSE(repaint);
  m.OnSize();
  m.SetPos(504, 100, repaint);
  EXPECT_TRUE(repaint);
  EXPECT_EQ(m.FilledWidth(100), 50);
}

TEST(MeterModel, EmptyRangeFillsNothing) {
  CMeterModel m;
  // A range with no length would mean dividing by zero, so the filled width must be 0 and nothing
  // is painted. A reversed range such as 10 to 0 is treated the same way.
  m.SetRange(5, 5);
  bool repaint = false;
  m.SetPos(7, 100, repaint);
  EXPECT_EQ(m.FilledWidth(100), 0);
  EXPECT_FALSE(m.Paints());
  m.SetRange(10, 0);
  EXPECT_FALSE(m.Paints());
}

TEST(HeaderArrow, ArrowLiesBetweenThreeAndElevenPixels) {
  for (bool up : {true, false}) {
    auto lines = HeaderSortArrow({100, 0, 200, 24}, up);
    ASSERT_EQ(lines.size(), 3u);
    for (const ArrowLine& l : lines) {
      EXPECT_GE(std::min(l.x1, l.x2), 103);
      EXPECT_LE(std::max(l.x1, l.x2), 111);
    }
  }
  auto up = HeaderSortArrow({0, 0, 80, 24}, true);
  EXPECT_EQ(up[0].y1, 5);   // apex at the top
  EXPECT_EQ(up[0].y2, 18);  // base at bottom - 6
  auto down = HeaderSortArrow({0, 0, 80, 24}, false);
  EXPECT_EQ(down[0].y1, 5);   // flat side at the top
  EXPECT_EQ(down[0].y2, 19);  // point at the bottom
  // With an arrow the text starts at 18, clear of the arrow's last column at 11; without one it
  // starts at 6.
  EXPECT_EQ(HeaderTextBox({0, 0, 80, 24}, true, false).left, 18);
  EXPECT_EQ(HeaderTextBox({0, 0, 80, 24}, false, false).left, 6);
  EXPECT_EQ(HeaderTextBox({0, 0, 80, 24}, false, true), (Rect{7, 2, 75, 24}));
}

TEST(MenuBarHop, StrictlyInsideAnotherButton) {
  Rect b[4] = {{0, 0, 40, 20}, {40, 0, 80, 20}, {80, 0, 120, 20}, {120, 0, 160, 20}};
  EXPECT_EQ(MenuHopTarget(60, 10, b, 0), 1);
  EXPECT_EQ(MenuHopTarget(10, 10, b, 0), -1);   // the open one
  // x = 40 is the edge shared by buttons 0 and 1 and belongs to neither, so the menu doesn't hop
  // while the pointer is on the line.
  EXPECT_EQ(MenuHopTarget(40, 10, b, 0), -1);   // on the border line
  EXPECT_EQ(MenuHopTarget(100, 0, b, 0), -1);   // on the top line
  EXPECT_EQ(MenuHopTarget(100, 30, b, 0), -1);  // below the bar
  EXPECT_EQ(MenuHopTarget(130, 5, b, 2), 3);
}

TEST(NumberChars, DialAndListFilters) {
  // Backspace arrives as a character and must pass, or typing errors could not be deleted. The
  // list filter below also takes ';' and the control codes 0x03 and 0x16, but not '*' or '#'.
  for (char16_t c : std::u16string(u"0123456789*#+\b")) EXPECT_TRUE(ui::IsDialChar(c)) << int(c);
  for (char16_t c : std::u16string(u";a \x03\x16\x18\x1A")) EXPECT_FALSE(ui::IsDialChar(c)) << int(c);
  for (char16_t c : std::u16string(u"0123456789;+\b\x03\x16")) EXPECT_TRUE(ui::IsNumberListChar(c));
  for (char16_t c : std::u16string(u"*#a\x18\x1A")) EXPECT_FALSE(ui::IsNumberListChar(c));
  EXPECT_EQ(ui::FirstInvalidNumberChar(u""), -1);
  EXPECT_EQ(ui::FirstInvalidNumberChar(u"+12*34#"), -1);
  // The result is the index of the first bad character, the 'a' at 2, not the later 'b'. -1 means
  // none was found, which includes empty text.
  EXPECT_EQ(ui::FirstInvalidNumberChar(u"12a4b"), 2);
}

TEST(LinkTarget, OnlyAddressesAndExistingFilesReachTheOpener) {
  int err = 0;
  // The whole address stays one argument, spaces and ';' included, so nothing in it is split off
  // as a further argument.
  EXPECT_EQ(OpenerArgv("/usr/bin/xdg-open", "https://example.org/a b;rm -rf", err),
            (std::vector<std::string>{"/usr/bin/xdg-open", "https://example.org/a b;rm -rf"}));
  EXPECT_EQ(OpenerArgv("o", "HTTP://x", err).size(), 2u);
  EXPECT_EQ(OpenerArgv("o", "mailto:someone@example.org", err).size(), 2u);
  // An empty list means that nothing is to be started. Refused are bare or other schemes, missing
  // files, a name that looks like an option, and a folder.
  for (const char* bad : {"", "http://", "file:///etc/passwd", "javascript:alert(1)",
                          "/nonexistent/help.chm", "-e", "/tmp"}) {
    EXPECT_TRUE(OpenerArgv("o", bad, err).empty()) << bad;
    EXPECT_EQ(err, kOpenFileNotFound) << bad;
  }
  auto help = std::filesystem::temp_directory_path() / "ui_help.html";
  // The temporary stream closes at the end of this statement, so the file exists with its content
  // before OpenerArgv looks for it.
  std::ofstream(help) << "<p>help</p>";
  EXPECT_EQ(OpenerArgv("o", help.string(), err).size(), 2u);
  std::filesystem::remove(help);

  EXPECT_EQ(HyperlinkErrorText(26), u"Unable to open hyperlink:\n\nA sharing violation occurred. ");
  EXPECT_EQ(HyperlinkErrorText(4), u"Unable to open hyperlink:\n\nUnknown Error (4) occurred.");
}

}  // namespace
