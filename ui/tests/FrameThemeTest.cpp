/*
 * Checks the way from ini text to theme values: CIniFile parses the text, then ReadFrameTheme and
 * ReadButtonSkinValues turn it into paths, numbers and colours. One test carries extreme numbers
 * on into CFrameGeometry and NinePieceBlits. Lookups ignore case in section and key names, and the
 * first of two equal sections wins. Image paths are rebuilt from the theme file's own folder,
 * whatever folder the ini value names.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ui/FrameGeometry.h"
#include "ui/FrameTheme.h"
#include "ui/IniFile.h"
#include "ui/SkinPieces.h"

namespace {

// Section and key names vary in case, values carry blanks, quotes, tabs and both kinds of slash,
// and [Personality] comes twice, so one text exercises the reading rules together. Keys left out,
// such as LeftTopHeight, show the defaults.
const char kTheme[] =
    "; default theme\r\n"
    "[Personality]\r\n"
    "DialogBmp=\r\n"
    "Top = C:\\Program Files\\Dash\\skin\\frame_top.bmp\r\n"
    "left=frame_left.bmp\r\n"
    "RIGHT=skin/frame_right.bmp\r\n"
    "Bottom=\"frame_bottom.bmp\"\r\n"
    "TopTopHeight=40\r\n"
    "TopBotHeight=60\r\n"
    "ButtonCount=3\r\n"
    "ButtonImgCount=3\r\n"
    "UsesTran=1\r\n"
    "TextShift=30\r\n"
    "TextShiftVert=-2\r\n"
    "[Button0]\r\n"
    "ButtonImage=close.bmp\r\n"
    "Action=0\r\n"
    "XCoord=8\r\n"
    "[button1]\r\n"
    "ButtonImage=min.bmp\r\n"
    "Action=2\r\n"
    "XCoord=30\r\n"
    "YCoord=2\r\n"
    "[BUTTON2]\r\n"
    "ButtonImage=max.bmp\r\n"
    "Action=1\r\n"
    "[Colours]\r\n"
    "TitleText=255 255 255\r\n"
    "InactiveTitleText=\r\n"
    "TransColor=255 0 255\r\n"
    "BarColor=1\t2\t3\r\n"
    "ButtonFace=10  20 30\r\n"
    "[Buttons]\r\n"
    "Bitmap=btn.bmp\r\n"
    "TopHeight=4\r\n"
    "LeftWidth=5\r\n"
    "RightWidth=6\r\n"
    "BottomHeight=7\r\n"
    "Trans=1\r\n"
    "[Personality]\r\n"
    "ButtonCount=9\r\n";

TEST(FrameTheme, ReadsARealThemeWithWindowsIniRules) {
  CIniFile ini;
  ini.LoadText(kTheme);
  // These colours fill in where the theme gives none. They differ from each other, so the checks
  // show which one was used: captionText for inactiveTitleText, btnFace for buttonHilight.
  ThemeSystemColours sys;
  sys.captionText = 0x123456;
  sys.btnFace = 0x00F0F0F1;
  FrameTheme t = ReadFrameTheme(ini, "/opt/dash/skin/default.ini", sys);
  EXPECT_EQ(t.dialogBmp, "");
  EXPECT_EQ(t.top, "/opt/dash/skin/frame_top.bmp");
  EXPECT_EQ(t.left, "/opt/dash/skin/frame_left.bmp");
  EXPECT_EQ(t.right, "/opt/dash/skin/frame_right.bmp");
  EXPECT_EQ(t.bottom, "/opt/dash/skin/frame_bottom.bmp");  // quotes dropped
  EXPECT_EQ(t.topTopHeight, 40);
  EXPECT_EQ(t.topBotHeight, 60);
  EXPECT_EQ(t.leftTopHeight, 0);
  EXPECT_EQ(t.buttonCount, 3);  // the repeated [Personality] section is ignored
  // A wrong count must end the test here, because the lines below index the vector without a
  // check.
  ASSERT_EQ(t.buttons.size(), 3u);
  EXPECT_EQ(t.buttons[0].image, "/opt/dash/skin/close.bmp");
  EXPECT_EQ(t.buttons[0].action, 0);
  EXPECT_EQ(t.buttons[0].x, 8);
  EXPECT_EQ(t.buttons[1].action, 2);
  EXPECT_EQ(t.buttons[1].y, 2);
  EXPECT_EQ(t.buttons[2].action, 1);
  EXPECT_EQ(t.textShift, 30);
  EXPECT_EQ(t.textShiftVert, -2);
  EXPECT_EQ(t.titleText, 0xFFFFFFu);
  EXPECT_EQ(t.inactiveTitleText, 0x123456u);  // empty field: the system colour
  EXPECT_EQ(t.transColor, 0xFF00FFu);
  EXPECT_EQ(t.barColor, RGBColor(1, 2, 3));
  EXPECT_EQ(t.menuColor, 0xCFCFCFu);
  EXPECT_EQ(t.buttonFace, RGBColor(10, 0, 20));  // two blanks: an empty green field
  EXPECT_EQ(t.buttonHilight, 0x00F0F0F1u);

  // The caller names the key that holds the image, and its case does not matter; the border
  // numbers come from the same [Buttons] section.
  ButtonSkinValues b = ReadButtonSkinValues(ini, "/opt/dash/skin/default.ini", "bitmap");
  EXPECT_EQ(b.image, "/opt/dash/skin/btn.bmp");
  EXPECT_EQ(b.topHeight, 4);
  EXPECT_EQ(b.leftWidth, 5);
  EXPECT_EQ(b.rightWidth, 6);
  EXPECT_EQ(b.bottomHeight, 7);
  EXPECT_EQ(b.trans, 1);
  EXPECT_EQ(ReadButtonSkinValues(ini, "/x/t.ini", "Bitmapcall").image, "");
}

TEST(FrameTheme, TransColorIsReadOnlyWithUsesTran) {
  CIniFile ini;
  ini.LoadText("[Personality]\nUsesTran=0\n[Colours]\nTransColor=1 2 3\n");
  EXPECT_EQ(ReadFrameTheme(ini, "t.ini", {}).transColor, kKeyMagenta);
  // A value of 2 switches the colour on just as 1 does. LoadText has to replace the earlier text:
  // if it added to it, the first [Personality], with UsesTran=0, would still win.
  ini.LoadText("[Personality]\nUsesTran=2\n[Colours]\nTransColor=1 2 3\n");
  EXPECT_EQ(ReadFrameTheme(ini, "t.ini", {}).transColor, RGBColor(1, 2, 3));
}

// The count divides a button image's width into frames, as 48 / 3 = 16, so it must not reach the
// geometry as 0. Values below one are raised to 1, while a missing key gives 3.
TEST(FrameTheme, ButtonImgCountBelowOneIsOneFrame) {
  CIniFile ini;
  for (const char* text : {"[Personality]\nButtonImgCount=0\n", "[Personality]\nButtonImgCount=-4\n"}) {
    ini.LoadText(text);
    EXPECT_EQ(ReadFrameTheme(ini, "t.ini", {}).buttonImgCount, 1) << text;
  }
  ini.LoadText("[Personality]\n");
  EXPECT_EQ(ReadFrameTheme(ini, "t.ini", {}).buttonImgCount, 3);
}

// Numbers at the ends of the 32-bit range are held to what a window can
// measure when read, so the geometry made of them never overflows.
TEST(FrameTheme, NumbersHeldToWhatAWindowCanMeasure) {
  CIniFile ini;
  ini.LoadText(
      "[Personality]\nTopTopHeight=-2147483648\nTopBotHeight=2147483648\nLeftBotHeight=2147483647\n"
      "RightTopHeight=99999999999\nTextShift=2147483647\nButtonCount=2\n"
      "[Button0]\nXCoord=2147483647\nYCoord=2147483647\n[Button1]\nXCoord=-2147483648\n"
      "[Buttons]\nTopHeight=2147483647\nBottomHeight=2147483648\nLeftWidth=-2147483647\n"
      "RightWidth=2147483648\n");
  const FrameTheme t = ReadFrameTheme(ini, "t.ini", {});
  EXPECT_EQ(t.topTopHeight, -kThemeNumberLimit);
  EXPECT_EQ(t.topBotHeight, -kThemeNumberLimit);  // 2147483648 wraps to the lowest value
  EXPECT_EQ(t.leftBotHeight, kThemeNumberLimit);
  EXPECT_EQ(t.textShift, kThemeNumberLimit);
  ASSERT_EQ(t.buttons.size(), 2u);
  EXPECT_EQ(t.buttons[0].x, kThemeNumberLimit);
  EXPECT_EQ(t.buttons[1].x, -kThemeNumberLimit);
  const ButtonSkinValues v = ReadButtonSkinValues(ini, "t.ini", "Bitmap");
  EXPECT_EQ(v.topHeight, kThemeNumberLimit);
  EXPECT_EQ(v.rightWidth, -kThemeNumberLimit);

  // The largest images and window a frame can have, with those numbers
  // (the sanitizers of the test build stop on any overflow).
  const ui::Size big{32767, 32767};
  CFrameGeometry g;
  g.SetBorders(big, big, big, big, t);
  // Both buttons go into the Close slot in turn, so the highest and the lowest x each pass through
  // SetButton.
  for (const auto& b : t.buttons) g.SetButton(FrameButton::Close, big, t.buttonImgCount, b.x, b.y);
  g.SetButton(FrameButton::Maximise, big, 1, t.buttons[1].x, t.buttons[0].y);
  EXPECT_FALSE(g.ButtonRect(FrameButton::Close, 32767).IsEmpty());
  // The results of this call and the next are dropped; they run only for their arithmetic, as do
  // the NinePieceBlits calls below.
  g.HitTest(100, 100, 32767, 32767);
  g.TitleTextBox(t.textShift, t.textShiftVert, 32767);
  EXPECT_FALSE(g.CaptionBlits(32767, true).empty());
  for (const ui::Rect frame : {ButtonFrameRect(big, 4), ui::Rect{0, 0, 32767, 32767}}) {
    NinePieceBlits(frame, big, {v.topHeight, v.bottomHeight, v.leftWidth, v.rightWidth});
  }
}

TEST(FrameTheme, ProfileColours) {
  struct Case {
    const char* text;
    COLORREF expected;
  } cases[] = {
      {"255 0 255", 0xFF00FF},
      {"1\t2\t3", RGBColor(1, 2, 3)},
      {"12", RGBColor(12, 0, 0)},
      {"1 2", RGBColor(1, 2, 0)},
      {"300 256 -1", RGBColor(44, 0, 255)},  // each channel cut to 8 bits
      {"abc 5x 7", RGBColor(0, 5, 7)},       // leading digits; none read 0
      {"1 2 3 4", RGBColor(1, 2, 3)},
      {"  ", RGBColor(0, 0, 0)},
  };
  // The fallback differs from each expected colour, so a parser that gave up and returned it would
  // be noticed. In the third-last kind of case, 300 keeps 300 - 256 = 44, 256 becomes 0 and -1
  // becomes 255. Blanks alone count as a value and give black, not the fallback.
  for (const Case& c : cases) EXPECT_EQ(ParseProfileColor(c.text, 0xABCDEF), c.expected) << c.text;
  EXPECT_EQ(ParseProfileColor("", 0xABCDEF), 0xABCDEFu);
}

TEST(IniFile, StringsAreCutToTheirBufferAndIntsParseAsWindowsDoes) {
  CIniFile ini;
  std::string longValue(5000, 'a');
  ini.LoadText("[S]\nLong=" + longValue + "\nN=-12abc\nH=0x1F\nE=\nX=abc\n");
  // One place in the buffer is kept for the terminating zero, so 5000 characters come back as
  // kThemeStringBuffer - 1. A default is cut the same way: a size of 3 leaves two characters of
  // it.
  EXPECT_EQ(ini.GetString("s", "long", "", kThemeStringBuffer).size(), kThemeStringBuffer - 1);
  EXPECT_EQ(ini.GetString("S", "missing", "dflt", 3), "df");
  EXPECT_EQ(ini.GetInt("S", "N", 5), -12);
  EXPECT_EQ(ini.GetInt("S", "H", 5), 31);
  EXPECT_EQ(ini.GetInt("S", "E", 5), 5);
  // Text without leading digits reads as 0, not as the default. The default is for a key with no
  // value, as E above, or a section that is not there, as T below.
  EXPECT_EQ(ini.GetInt("S", "X", 5), 0);
  EXPECT_EQ(ini.GetInt("T", "N", 5), 5);
}

TEST(IniFile, MissingAndUnreadableFilesReadEmpty) {
  CIniFile ini;
  EXPECT_FALSE(ini.Load("/nonexistent/theme.ini"));
  EXPECT_EQ(ini.GetString("Personality", "Top", "", 10), "");
  EXPECT_FALSE(ini.Load("/"));  // a folder
  auto path = std::filesystem::temp_directory_path() / "ui_ini_bom.ini";
  // The temporary stream closes at the end of this statement, so the file is complete before Load
  // reads it. The first three bytes are the UTF-8 byte order mark; if it were kept, the first line
  // would not start with a bracket and the section would not be found.
  std::ofstream(path) << "\xEF\xBB\xBF[Personality]\nTop=a.bmp\n";
  EXPECT_TRUE(ini.Load(path.string()));
  EXPECT_EQ(ini.GetString("Personality", "Top", "", 10), "a.bmp");
  std::filesystem::remove(path);
}

TEST(FrameTheme, BitmapPathsKeepOnlyTheFileName) {
  // Both kinds of slash separate folders and only the last part is kept, so leading ".." steps
  // have no effect. A theme path without a folder gives "./", one in the root gets a single slash,
  // and a value ending in a slash has no file name and gives no path.
  EXPECT_EQ(ThemeBitmapPath("/a/b/t.ini", "x\\y\\z.BMP"), "/a/b/z.BMP");
  EXPECT_EQ(ThemeBitmapPath("/a/b/t.ini", "../../etc/passwd"), "/a/b/passwd");
  EXPECT_EQ(ThemeBitmapPath("t.ini", "z.bmp"), "./z.bmp");
  EXPECT_EQ(ThemeBitmapPath("/t.ini", "z.bmp"), "/z.bmp");
  EXPECT_EQ(ThemeBitmapPath("/a/t.ini", "dir/"), "");
}

}  // namespace
