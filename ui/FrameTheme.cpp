#include "ui/FrameTheme.h"

#include <algorithm>
#include <cstdlib>

std::string_view ThemeFileNamePart(std::string_view value) {
  size_t cut = value.find_last_of("\\/");
  return cut == std::string_view::npos ? value : value.substr(cut + 1);
}

std::string ThemeBitmapPath(const std::string& themePath, std::string_view value) {
  std::string_view name = ThemeFileNamePart(value);
  if (name.empty()) return {};
  size_t cut = themePath.find_last_of("\\/");
  std::string path;
  path.reserve(themePath.size() + name.size() + 2);
  if (cut == std::string::npos) path.append(".");
  else path.append(themePath, 0, cut);
  // A theme file in the root folder: the folder is "/".
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name.data(), name.size());
  return path;
}

namespace {

bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n'; }

int FieldValue(std::string_view field) {
  // Leading digits (with an optional sign); no digits read 0.
  std::string s(field);
  return std::atoi(s.c_str());
}

std::string BitmapValue(const CIniFile& ini, std::string_view section, std::string_view key,
                        const std::string& themePath) {
  return ThemeBitmapPath(themePath, ini.GetString(section, key, "", kThemeStringBuffer));
}

}  // namespace

COLORREF ParseProfileColor(std::string_view text, COLORREF def) {
  if (text.empty()) return def;
  int values[3] = {0, 0, 0};
  size_t pos = 0;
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
  t.topTopHeight = ini.GetInt(p, "TopTopHeight", 0);
  t.topBotHeight = ini.GetInt(p, "TopBotHeight", 0);
  t.leftTopHeight = ini.GetInt(p, "LeftTopHeight", 0);
  t.leftBotHeight = ini.GetInt(p, "LeftBotHeight", 0);
  t.rightTopHeight = ini.GetInt(p, "RightTopHeight", 0);
  t.rightBotHeight = ini.GetInt(p, "RightBotHeight", 0);
  t.bottomTopHeight = ini.GetInt(p, "BottomTopHeight", 0);
  t.bottomBotHeight = ini.GetInt(p, "BottomBotHeight", 0);
  t.buttonCount = std::max(0, ini.GetInt(p, "ButtonCount", 0));
  // A frame count below one would divide the button image by zero: such an
  // image is taken as one frame.
  t.buttonImgCount = std::max(1, ini.GetInt(p, "ButtonImgCount", 3));
  int sections = std::min(t.buttonCount, kMaxThemeButtons);
  for (int i = 0; i < sections; ++i) {
    std::string sec = "Button" + std::to_string(i);
    FrameThemeButton b;
    b.image = BitmapValue(ini, sec, "ButtonImage", themePath);
    b.action = ini.GetInt(sec, "Action", 0);
    b.x = ini.GetInt(sec, "XCoord", 0);
    b.y = ini.GetInt(sec, "YCoord", 0);
    t.buttons.push_back(std::move(b));
  }
  t.textShift = ini.GetInt(p, "TextShift", 0);
  t.textShiftVert = ini.GetInt(p, "TextShiftVert", 0);
  const char* c = "Colours";
  t.titleText = GetProfileColor(ini, c, "TitleText", sys.captionText);
  t.inactiveTitleText = GetProfileColor(ini, c, "InactiveTitleText", sys.captionText);
  t.usesTran = ini.GetInt(p, "UsesTran", 0);
  if (t.usesTran != 0) t.transColor = GetProfileColor(ini, c, "TransColor", kKeyMagenta);
  t.barColor = GetProfileColor(ini, c, "BarColor", 0xCFCFCF);
  t.menuColor = GetProfileColor(ini, c, "MenuColor", 0xCFCFCF);
  t.buttonFace = GetProfileColor(ini, c, "ButtonFace", sys.btnFace);
  t.buttonText = GetProfileColor(ini, c, "ButtonText", sys.btnText);
  t.buttonHilight = GetProfileColor(ini, c, "ButtonHilight", sys.btnFace);
  t.buttonFocus = GetProfileColor(ini, c, "ButtonFocus", sys.btnFace);
  return t;
}

ButtonSkinValues ReadButtonSkinValues(const CIniFile& ini, const std::string& themePath,
                                      std::string_view imageKey) {
  ButtonSkinValues v;
  const char* s = "Buttons";
  v.image = BitmapValue(ini, s, imageKey, themePath);
  v.topHeight = ini.GetInt(s, "TopHeight", 0);
  v.bottomHeight = ini.GetInt(s, "BottomHeight", 0);
  v.leftWidth = ini.GetInt(s, "LeftWidth", 0);
  v.rightWidth = ini.GetInt(s, "RightWidth", 0);
  v.trans = ini.GetInt(s, "Trans", 0);
  return v;
}
