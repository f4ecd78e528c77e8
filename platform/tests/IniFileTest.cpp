#include <gtest/gtest.h>

#include "platform/profile/IniFile.h"

using namespace platform;

namespace {
const char kHandEdited[] =
    "; written by hand\r\n"
    "  [ main ]  \r\n"
    "  Main_szURL   =   http://example.com/a b   \r\n"
    "MAIN_SZURL=second one loses\r\n"
    "Quoted=\"  inner blanks kept  \"\r\n"
    "Single='x'\r\n"
    "Unbalanced=\"abc\r\n"
    "Lone=\"\r\n"
    "NoEquals\r\n"
    "Empty=\r\n"
    "[broken\r\n"
    "Int1 = -42\r\n"
    "Int2=0x1F\r\n"
    "Int3=12abc\r\n"
    "Int4=abc\r\n"
    "Int5=4294967295\r\n"
    "[Main]\r\n"
    "OnlyInSecond=1\r\n"
    "Tail=1\r\n";
}  // namespace

TEST(IniFile, ReadsAsWindowsProfileFunctions) {
  IniFile ini;
  ini.Parse(kHandEdited);
  struct Case {
    const char* key;
    const char* expected;  // nullptr: absent
  } cases[] = {
      {"main_szurl", "http://example.com/a b"},  // case, blanks, first of duplicates
      {"Quoted", "  inner blanks kept  "},
      {"Single", "x"},
      {"Unbalanced", "\"abc"},
      {"Lone", "\""},
      {"NoEquals", ""},
      {"Empty", ""},
      {"OnlyInSecond", nullptr},  // only the first [Main] is searched
      {"Missing", nullptr},
  };
  for (const auto& c : cases) {
    auto v = ini.Find(u"MAIN", W(c.key));
    if (!c.expected) {
      EXPECT_FALSE(v.has_value()) << c.key;
    } else {
      ASSERT_TRUE(v.has_value()) << c.key;
      EXPECT_EQ(*v, W(c.expected)) << c.key;
    }
  }
  // "[broken" is no header: its lines stay in [main].
  EXPECT_EQ(ini.GetInt(u"Main", u"Int1", 7), -42);
  EXPECT_EQ(ini.GetInt(u"Main", u"Int2", 7), 31);
  EXPECT_EQ(ini.GetInt(u"Main", u"Int3", 7), 12);
  EXPECT_EQ(ini.GetInt(u"Main", u"Int4", 7), 0);
  EXPECT_EQ(ini.GetInt(u"Main", u"Int5", 7), -1);
  EXPECT_EQ(ini.GetInt(u"Main", u"Empty", 7), 7);
  EXPECT_EQ(ini.GetInt(u"Main", u"Missing", 7), 7);
  char16_t buf[5];
  EXPECT_EQ(ini.GetString(u"main", u"Main_szURL", u"", buf, 5), 4u);
  EXPECT_EQ(WString(buf), u"http");
}

TEST(IniFile, WritingKeepsOtherLinesAndAddsInPlace) {
  IniFile ini;
  ini.Parse("; comment\n[A]\nx = 1\n\n[B]\ny=2\n");
  ini.SetString(u"a", u"X", u"10");        // replaced in place, key spelling kept
  ini.SetString(u"A", u"new", u"v");       // after the section's last key
  ini.SetString(u"C", u"z", u"line\nbreak");  // new section at the end, no new lines
  EXPECT_EQ(ini.Serialize(), "; comment\n[A]\nx=10\nnew=v\n\n[B]\ny=2\n\n[C]\nz=line break\n");
  IniFile fresh;
  fresh.Parse("");
  fresh.SetInt(u"S", u"k", -5);
  EXPECT_EQ(fresh.Serialize(), "[S]\r\nk=-5\r\n");
}

TEST(IniFile, EncodingsAndGarbage) {
  IniFile ini;
  // UTF-16LE with its mark, as Windows writes Unicode profiles.
  static const char kUtf16[] = "\xFF\xFE[\0S\0]\0\n\0k\0=\0\xE9\0\n\0";
  const std::string utf16(kUtf16, sizeof kUtf16 - 1);
  ini.Parse(utf16);
  EXPECT_EQ(ini.GetString(u"s", u"K", u""), u"\u00E9");
  EXPECT_EQ(ini.Serialize(), utf16);
  ini.Parse("[S]\nk=caf\xE9\n");  // not UTF-8: the ANSI code page
  EXPECT_EQ(ini.GetString(u"S", u"k", u""), u"caf\u00E9");
  ini.Parse("\xEF\xBB\xBF[S]\nk=\xC3\xA9\n");
  EXPECT_EQ(ini.GetString(u"S", u"k", u""), u"\u00E9");
  // Binary garbage, NULs and a very long line: a result, never a crash.
  std::string junk;
  for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<char>((i * 7919) % 256));
  junk += std::string(100000, '[');
  ini.Parse(junk);
  EXPECT_EQ(ini.GetString(u"S", u"k", u"def"), u"def");
}
