/*
 * Checks the conversions between UTF-8, UTF-16 and the 8-bit code pages, along with the
 * fixed-buffer, case-folding and formatting helpers. The code pages are shared by the whole
 * process: one test relies on CP1252 and CP437 being in force, so the test that changes them puts
 * these two back at its end.
 */
#include <gtest/gtest.h>

#include "platform/text/WideText.h"

using namespace platform;

TEST(WideText, Utf8RoundTripIncludingSurrogatePairs) {
  const std::string s = "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // A é 中 😀
  const WString w = Utf8ToWide(s);
  EXPECT_EQ(w, (WString{u'A', 0x00E9, 0x4E2D, 0xD83D, 0xDE00}));
  EXPECT_EQ(WideToUtf8(w), s);
}

// The decoder moves on by one byte after an error, so the number of replacement characters follows
// the number of bytes: ED A0 80 gives three, as A0 and 80 cannot start a character either.
TEST(WideText, InvalidInputBecomesReplacementCharacter) {
  struct Case {
    std::string in;
    WString out;
  } cases[] = {
      {"\xFF", u"\uFFFD"},                   // never valid
      {"\xC3", u"\uFFFD"},                   // cut sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},         // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWide(c.in), c.out) << c.in.size();
  EXPECT_EQ(WideToUtf8(WString{0xD800, u'x'}), "\xEF\xBF\xBDx");  // lone surrogate
}

TEST(WideText, AnsiAndOemCodePages) {
  struct Case {
    WString wide;
    std::string ansi;  // CP1252
    std::string oem;   // CP437
  } cases[] = {
      {u"abc", "abc", "abc"},
      {u"\u20AC", "\x80", "?"},       // euro sign: only in CP1252
      {u"\u00E9", "\xE9", "\x82"},    // é
      {u"\u2500", "?", "\xC4"},       // box drawing: only in CP437
      {u"\u4E2D", "?", "?"},          // neither
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideToAnsi(c.wide), c.ansi);
    EXPECT_EQ(WideToOem(c.wide), c.oem);
  }
  EXPECT_EQ(AnsiToWide("\x80\xE9"), u"\u20AC\u00E9");
  EXPECT_EQ(AnsiToWide("\x81"), WString(1, 0x81));  // a hole of CP1252 stands for itself
  EXPECT_EQ(OemToWide("\x82\xC4"), u"\u00E9\u2500");
}

TEST(WideText, CodePageSettingIsHonouredAndBadNamesIgnored) {
  SetCodePages("CP1251", "CP866");
  EXPECT_EQ(WideToAnsi(u"\u0416"), "\xC6");
  EXPECT_EQ(WideToOem(u"\u0416"), "\x86");
  // Neither argument changes anything: iconv does not know the first name, and an empty name keeps
  // the page in force.
  SetCodePages("NO-SUCH-CODEPAGE", "");
  EXPECT_EQ(AnsiCodePage(), "CP1251");
  SetCodePages("CP1252", "CP437");
}

// A capacity of 4 leaves room for three units and the zero. A capacity of 0 writes nothing, not
// even a terminator.
TEST(WideText, FixedBuffersAlwaysTerminate) {
  char16_t buf[4];
  EXPECT_EQ(CopyToBuffer(buf, 4, u"abcdef"), 3u);
  EXPECT_EQ(FromBuffer(buf, 4), u"abc");
  char16_t full[3] = {u'x', u'y', u'z'};  // no terminator at all
  EXPECT_EQ(FromBuffer(full, 3), u"xyz");
  EXPECT_EQ(CopyToBuffer(buf, 0, u"a"), 0u);
}

TEST(WideText, CaseFoldingAndFormat) {
  EXPECT_TRUE(EqualsNoCase(u"USB\\VID_1614", u"usb\\vid_1614"));
  EXPECT_FALSE(EqualsNoCase(u"abc", u"abd"));
  EXPECT_EQ(WFormat("%s %d", "n\xC3\xA9", -3), u"n\u00E9 -3");
}
