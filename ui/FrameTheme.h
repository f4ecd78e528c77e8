#pragma once
// The values of a frame theme file ([Personality], [Button%d], [Colours]) and
// of its button skin section ([Buttons]), read without loading any bitmap.
// Bitmap values become paths beside the theme file: only the file-name part
// of a value is used.

#include <string>
#include <string_view>
#include <vector>

#include "ui/IniFile.h"
#include "ui/UiTypes.h"

// Every string of a theme file is read into a buffer of this many characters.
constexpr size_t kThemeStringBuffer = 1000;
// Theme numbers are held to [-limit, limit] when they are read.
constexpr int kThemeNumberLimit = 32767;
// Sections [Button0] ... read at most; a theme never has more than a handful.
constexpr int kMaxThemeButtons = 64;

// Colours a theme falls back on when it leaves a colour key out.
struct ThemeSystemColours {
  COLORREF captionText = 0xFFFFFF;
  COLORREF btnFace = 0xF0F0F0;
  COLORREF btnText = 0x000000;
};

struct FrameThemeButton {
  std::string image;  // path; empty when the key is empty
  int action = 0;     // 0 close, 1 maximise/restore, 2 minimise
  int x = 0;
  int y = 0;
};

struct FrameTheme {
  std::string dialogBmp, top, left, right, bottom;  // paths; empty when the key is empty
  int topTopHeight = 0, topBotHeight = 0;
  int leftTopHeight = 0, leftBotHeight = 0;
  int rightTopHeight = 0, rightBotHeight = 0;
  int bottomTopHeight = 0, bottomBotHeight = 0;
  int buttonCount = 0;
  int buttonImgCount = 3;  // always at least 1 (see ReadFrameTheme)
  std::vector<FrameThemeButton> buttons;
  int textShift = 0, textShiftVert = 0;
  COLORREF titleText = 0, inactiveTitleText = 0;
  int usesTran = 0;
  COLORREF transColor = kKeyMagenta;
  COLORREF barColor = 0xCFCFCF, menuColor = 0xCFCFCF;
  COLORREF buttonFace = 0, buttonText = 0, buttonHilight = 0, buttonFocus = 0;
};

struct ButtonSkinValues {
  std::string image;  // path; empty when the key is empty
  int topHeight = 0, bottomHeight = 0, leftWidth = 0, rightWidth = 0;
  int trans = 0;
};

// The file-name part of a value: everything after the last '\' or '/'.
std::string ThemeFileNamePart(std::string_view value);
// The path of a bitmap named in the theme file `themePath`.
std::string ThemeBitmapPath(const std::string& themePath, std::string_view value);

// Three decimal numbers red, green and blue separated by single blanks, tabs
// or newlines; an empty or missing key gives `def`.
COLORREF GetProfileColor(const CIniFile& ini, std::string_view section, std::string_view key,
                         COLORREF def);
COLORREF ParseProfileColor(std::string_view text, COLORREF def);

FrameTheme ReadFrameTheme(const CIniFile& ini, const std::string& themePath,
                          const ThemeSystemColours& sys);
ButtonSkinValues ReadButtonSkinValues(const CIniFile& ini, const std::string& themePath,
                                      std::string_view imageKey);
