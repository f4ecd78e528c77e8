/*
 * Checks the token reader and the path splitting on literal strings. GetNextToken fills a buffer
 * or a string and returns the position for the next call, so a list is read by passing that result
 * back in until it stops at the terminating zero.
 */
#include <gtest/gtest.h>

#include "ui/TextUtils.h"

using namespace platform;

TEST(TextUtils, NextTokenSplitsAndTrims) {
  const char16_t* text = u" 12 , 34,\t56 ";
  const char16_t* cur = text;
  char16_t tok[16];
  cur = GetNextToken(cur, tok, 16, u",");
  EXPECT_EQ(WString(tok), u"12");
  cur = GetNextToken(cur, tok, 16, u",");
  EXPECT_EQ(WString(tok), u"34");
  cur = GetNextToken(cur, tok, 16, u",");
  EXPECT_EQ(WString(tok), u"56");
  EXPECT_EQ(*cur, 0);
  const char16_t* end = cur;
  cur = GetNextToken(cur, tok, 16, u",");
  EXPECT_EQ(WString(tok), u"");
  EXPECT_EQ(cur, end);  // stays at the end

  WString t;
  // The second call finds nothing between the commas and must still move on, or "b" would never be
  // reached.
  cur = GetNextToken(u"a,,b", t, u",");
  cur = GetNextToken(cur, t, u",");
  EXPECT_EQ(t, u"");  // two delimiters in a row
  GetNextToken(cur, t, u",");
  EXPECT_EQ(t, u"b");
  GetNextToken(u"one two", t);  // default delimiters
  EXPECT_EQ(t, u"one");
  // The size counts the terminating zero, so 4 leaves room for three characters.
  GetNextToken(u"abcdefgh", tok, 4, u",");  // cut to the buffer
  EXPECT_EQ(WString(tok), u"abc");
}

TEST(TextUtils, PathParts) {
  struct Case {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* withExt;
    const char16_t* withoutExt;
  } cases[] = {
      {u"skin\\neostyle\\theme.ini", u"skin\\neostyle\\", u"theme.ini", u"theme"},
      {u"skin/a/b.tar.gz", u"skin/a/", u"b.tar.gz", u"b"},
      {u"theme.ini", u"", u"theme.ini", u"theme"},
      {u"dir\\", u"dir\\", u"", u""},
      {u"", u"", u"", u""},
  };
  // Both slash kinds separate folders, and the folder keeps its last one. Without the extension
  // the name is cut at the first dot, so "b.tar.gz" gives "b".
  for (const auto& c : cases) {
    EXPECT_EQ(GetPathFolder(c.path), c.folder) << WideToUtf8(c.path);
    EXPECT_EQ(GetPathFileName(c.path, true), c.withExt) << WideToUtf8(c.path);
    EXPECT_EQ(GetPathFileName(c.path, false), c.withoutExt) << WideToUtf8(c.path);
  }
  const WString deep = WString(300, u'd') + u"\\file.bmp";  // longer than 259: no overflow
  EXPECT_EQ(GetPathFileName(deep, true), u"file.bmp");
  // 300 letters and the backslash.
  EXPECT_EQ(GetPathFolder(deep).size(), 301u);
}
