/*
 * Reads a frame theme and a button skin section into plain structs, with a default for keys that
 * are left out. Numbers pass through ThemeInt, which bounds them, and bitmap values through
 * ThemeBitmapPath, which places them beside the theme file. Colours go through GetProfileColor to
 * ParseProfileColor. The two readers share no state, so neither depends on the other having run.
 */
#include "ui/FrameTheme.h"

#include <algorithm>
#include <cstdlib>

#include "platform/text/WideText.h"
#include "ui/TextUtils.h"

std::string ThemeFileNamePart(std::string_view value) {
  return platform::WideToUtf8(GetPathFileName(platform::Utf8ToWide(value), true));
}

// Theme "skins/blue.ini" with the value "img\top.bmp" gives "skins/top.bmp". A value without a
// file name gives an empty path, not the bare folder.
std::string ThemeBitmapPath(const std::string& themePath, std::string_view value) {
  const std::string name = ThemeFileNamePart(value);
  if (name.empty()) return {};
  // The theme file's folder with its separator ("/" for the root folder);
  // the working folder for a bare file name.
  std::string path = platform::WideToUtf8(GetPathFolder(platform::Utf8ToWide(themePath)));
  if (path.empty()) path = "./";
  else path.back() = '/';
  return path + name;
}

namespace {

bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n'; }

int FieldValue(std::string_view field) {
  // Leading digits (with an optional sign); no digits read 0.
  std::string s(field);
  // atoi needs a terminated string, which a view into the middle of the text is not.
  return std::atoi(s.c_str());
}

// Every number of a theme is a size, an offset or a small code: it is held
// to what a window can measure (never more than 32767 pixels), so the sums
// and products the frame and button geometry make of them cannot overflow.
int ThemeInt(const CIniFile& ini, std::string_view section, std::string_view key, int def) {
  // A number out of range becomes the nearest limit, not the default: 100000 reads as 32767.
  return std::clamp(ini.GetInt(section, key, def), -kThemeNumberLimit, kThemeNumberLimit);
}

std::string BitmapValue(const CIniFile& ini, std::string_view section, std::string_view key,
                        const std::string& themePath) {
  return ThemeBitmapPath(themePath, ini.GetString(section, key, "", kThemeStringBuffer));
}

}  // namespace

// Each single delimiter ends a field, so two blanks in a row enclose an empty one that reads 0:
// "255", two blanks, "128 0" gives red 255, green 0 and blue 128. Missing numbers stay 0 and a
// fourth is ignored. Only an empty text gives `def`; one without digits gives black.
COLORREF ParseProfileColor(std::string_view text, COLORREF def) {
  if (text.empty()) return def;
  int values[3] = {0, 0, 0};
  size_t pos = 0;
  // `pos` may equal the size after a trailing delimiter; substr accepts that and yields an empty
  // field.
  for (int i = 0; i < 3 && pos <= text.size(); ++i) {
    size_t end = pos;
    while (end < text.size() && !IsDelimiter(text[end])) ++end;
    values[i] = FieldValue(text.substr(pos, end - pos));
    if (end >= text.size()) break;
    pos = end + 1;
  }
  return RGBColor(values[0], values[1], values[2]);
}

COLORREF GetProfileColor(const CIniFile& ini, std::string_view section, std::string_view key,
                         COLORREF def) {
  return ParseProfileColor(ini.GetString(section, key, "", kThemeStringBuffer), def);
}

FrameTheme ReadFrameTheme(const CIniFile& ini, const std::string& themePath,
                          const ThemeSystemColours& sys) {
  FrameTheme t;
  const char* p = "Personality";
  t.dialogBmp = BitmapValue(ini, p, "DialogBmp", themePath);
  t.top = BitmapValue(ini, p, "Top", themePath);
  t.left = BitmapValue(ini, p, "Left", themePath);
  t.right = BitmapValue(ini, p, "Right", themePath);
  t.bottom = BitmapValue(ini, p, "Bottom", themePath);
  t.topTopHeight = ThemeInt(ini, p, "TopTopHeight", 0);
  t.topBotHeight = ThemeInt(ini, p, "TopBotHeight", 0);
  t.leftTopHeight = ThemeInt(ini, p, "LeftTopHeight", 0);
  t.leftBotHeight = ThemeInt(ini, p, "LeftBotHeight", 0);
  t.rightTopHeight = ThemeInt(ini, p, "RightTopHeight", 0);
  t.rightBotHeight = ThemeInt(ini, p, "RightBotHeight", 0);
  t.bottomTopHeight = ThemeInt(ini, p, "BottomTopHeight", 0);
  t.bottomBotHeight = ThemeInt(ini, p, "BottomBotHeight", 0);
  t.buttonCount = std::max(0, ThemeInt(ini, p, "ButtonCount", 0));
  // A frame count below one would divide the button image by zero: such an
  // image is taken as one frame.
  t.buttonImgCount = std::max(1, ThemeInt(ini, p, "ButtonImgCount", 3));
  // buttonCount keeps the number read while the list stops at the cap: ButtonCount 100 leaves 100
  // there but 64 entries, so a loop over `buttons` must use the list's own size.
  int sections = std::min(t.buttonCount, kMaxThemeButtons);
  // An absent section still adds an entry with default values, so the index in `buttons` matches
  // the section's number.
  for (int i = 0; i < sections; ++i) {
    std::string sec = "Button" + std::to_string(i);
    FrameThemeButton b;
    b.image = BitmapValue(ini, sec, "ButtonImage", themePath);
    b.action = ThemeInt(ini, sec, "Action", 0);
    b.x = ThemeInt(ini, sec, "XCoord", 0);
    b.y = ThemeInt(ini, sec, "YCoord", 0);
    t.buttons.push_back(std::move(b));
  }
  t.textShift = ThemeInt(ini, p, "TextShift", 0);
  t.textShiftVert = ThemeInt(ini, p, "TextShiftVert", 0);
  const char* c = "Colours";
  t.titleText = GetProfileColor(ini, c, "TitleText", sys.captionText);
  t.inactiveTitleText = GetProfileColor(ini, c, "InactiveTitleText", sys.captionText);
  t.usesTran = ThemeInt(ini, p, "UsesTran", 0);
  // With UsesTran 0 the struct's own key colour stays and the TransColor key is not read.
  if (t.usesTran != 0) t.transColor = GetProfileColor(ini, c, "TransColor", kKeyMagenta);
  t.barColor = GetProfileColor(ini, c, "BarColor", 0xCFCFCF);
  t.menuColor = GetProfileColor(ini, c, "MenuColor", 0xCFCFCF);
  t.buttonFace = GetProfileColor(ini, c, "ButtonFace", sys.btnFace);
  t.buttonText = GetProfileColor(ini, c, "ButtonText", sys.btnText);
  t.buttonHilight = GetProfileColor(ini, c, "ButtonHilight", sys.btnFace);
  t.buttonFocus = GetProfileColor(ini, c, "ButtonFocus", sys.btnFace);
  return t;
}

// Only the image depends on `imageKey`; the margins and Trans are shared by whichever image is
// asked for.
ButtonSkinValues ReadButtonSkinValues(const CIniFile& ini, const std::string& themePath,
                                      std::string_view imageKey) {
  ButtonSkinValues v;
  const char* s = "Buttons";
  v.image = BitmapValue(ini, s, imageKey, themePath);
  v.topHeight = ThemeInt(ini, s, "TopHeight", 0);
  v.bottomHeight = ThemeInt(ini, s, "BottomHeight", 0);
  v.leftWidth = ThemeInt(ini, s, "LeftWidth", 0);
  v.rightWidth = ThemeInt(ini, s, "RightWidth", 0);
  v.trans = ThemeInt(ini, s, "Trans", 0);
  return v;
}
