// The phonebook answer parsers: tables of real answer lines.

#include <gtest/gtest.h>

#include "phonebook/PbAtAnswers.h"
#include "platform/text/WideText.h"

using platform::W;

namespace {

// Both predicates run on each answer, because a failed command need not mean "not found". An OK in
// the last line does not outweigh an ERROR before it. Code 22 counts with or without the space,
// and 220 shows that the whole number is compared and not its first digits.
TEST(PbAtAnswers, FinalResults) {
  struct Case {
    pbat::Lines lines;
    bool ok, notFound;
  } cases[] = {
      {{"OK"}, true, false},
      {{"ok"}, true, false},
      {{"+CPBS: \"ME\",1,500", "OK"}, true, false},
      {{}, false, false},
      {{"ERROR"}, false, false},
      {{"ERROR", "OK"}, false, false},
      {{"+CME ERROR: 22"}, false, true},
      {{"+CME ERROR:22"}, false, true},
      {{"+CME ERROR: 21"}, false, false},
      {{"+CME ERROR: 220"}, false, false},
      {{"+CPBR: 1,\"1\",129,\"\""}, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pbat::IsOk(c.lines), c.ok) << testing::PrintToString(c.lines);
    EXPECT_EQ(pbat::IsNotFound(c.lines), c.notFound) << testing::PrintToString(c.lines);
  }
}

// The total is the third field, and 999 is the largest accepted: 1000 is refused, not cut. Spaces
// around the number are allowed, while a sign, a trailing letter or an empty field makes the line
// fail.
TEST(PbAtAnswers, StorageTotals) {
  struct Case {
    const char* line;
    bool ok;
    int total;
  } cases[] = {
      {"+CPBS: \"SM\",12,250", true, 250},
      {"+CPBS: \"ME\",0,500", true, 500},
      {"+CPBS: \"ME\",0,0", true, 0},
      {"+CPBS: \"ME\",3, 7 ", true, 7},
      {"+CPBS: \"ME\",3,999", true, 999},
      {"+CPBS: \"ME\",3,1000", false, 0},
      {"+CPBS: \"ME\",3,2500", false, 0},
      {"+CPBS: \"ME\",3,", false, 0},
      {"+CPBS: \"ME\",3,25a", false, 0},
      {"+CPBS: \"ME\",3,-1", false, 0},
      {"+CPBS: \"ME\"", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    // No row expects -7, so finding it again after a refusal proves that the parser left the
    // caller's value alone.
    int total = -7;
    EXPECT_EQ(pbat::ParseCpbsTotal(c.line, total), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(total, c.total) << c.line;
    } else {
      EXPECT_EQ(total, -7) << c.line;
    }
  }
}

// A bad index refuses the line, but a bad name does not: an incomplete group of hex digits is
// dropped ("004" gives an empty name) and an invalid one becomes U+FFFD. The name field may be
// absent altogether. The number is trimmed and cut to 32 characters.
TEST(PbAtAnswers, EntryLines) {
  std::string cjk32Hex, cjk33Hex, emoji17Hex;
  // Four hex digits make one UTF-16 unit, so 32 groups just fill a name and the 33rd has to be cut
  // off.
  for (int i = 0; i < 32; ++i) cjk32Hex += "4E2D";
  cjk33Hex = cjk32Hex + "4E2D";
  // Each emoji takes two units: 17 of them are 34 units, and the expected 16 are exactly 32.
  for (int i = 0; i < 17; ++i) emoji17Hex += "D83DDE00";
  std::u16string emoji16;
  for (int i = 0; i < 16; ++i) emoji16 += u"\U0001F600";
  struct Case {
    std::string line;
    bool ok;
    int index;
    std::u16string number, name;
  } cases[] = {
      {"+CPBR: 3,\"5550003\",129,\"00410042\"", true, 3, u"5550003", u"AB"},
      {"+CPBR: 3,\"5550003\",129,\"00e900e8\"", true, 3, u"5550003", u"\u00e9\u00e8"},
      {"+CPBR:  12 , \" +49 \",145,\"0041\"", true, 12, u"+49", u"A"},
      {"+CPBR: 1,\"1\",129,\"\"", true, 1, u"1", u""},
      {"+CPBR: 1,\"1\",129", true, 1, u"1", u""},
      {"+CPBR: 1,\"1\",129,\"" + cjk32Hex + "\"", true, 1, u"1", std::u16string(32, u'\u4e2d')},
      {"+CPBR: 1,\"1\",129,\"" + cjk33Hex + "\"", true, 1, u"1", std::u16string(32, u'\u4e2d')},
      // 17 pairs: cut at 32 units, never between the halves of a pair.
      {"+CPBR: 1,\"1\",129,\"" + emoji17Hex + "\"", true, 1, u"1", emoji16},
      {"+CPBR: 1,\"1\",129,\"D83DDE00D83D\"", true, 1, u"1", u"\U0001F600\xD83D"},
      {"+CPBR: 1,\"1\",129,\"004\"", true, 1, u"1", u""},
      {"+CPBR: 1,\"1\",129,\"00G1\"", true, 1, u"1", u"\uFFFD"},
      {"+CPBR: 1,\"123456789012345678901234567890123456\",129,\"\"", true, 1,
       u"12345678901234567890123456789012", u""},
      {"+CPBR: x,\"1\",129,\"\"", false, 0, u"", u""},
      {"+CPBR: ,\"1\",129,\"\"", false, 0, u"", u""},
      {"+CPBR 1", false, 0, u"", u""},
      {"", false, 0, u"", u""},
  };
  for (const auto& c : cases) {
    pbat::CpbrEntry e;
    EXPECT_EQ(pbat::ParseCpbrEntry(c.line, e), c.ok) << c.line;
    // For a refused line the entry's fields are left unchecked; the zeros and empty strings in
    // those rows are only fillers.
    if (!c.ok) continue;
    EXPECT_EQ(e.index, c.index) << c.line;
    EXPECT_EQ(e.number, c.number) << c.line;
    EXPECT_EQ(e.name, c.name) << c.line;
  }
}

// Each group is read with its high byte first, so "8BA1" is U+8BA1. Lower-case digits work as
// well, and two surrogate groups come out as one character.
TEST(PbAtAnswers, NamesDecodeStraightToUtf16) {
  // No code page on the way: characters CP1252 lacks come back as they were.
  EXPECT_EQ(pbat::DecodeNameHex("041804320430043D"), W("\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd"));
  EXPECT_EQ(pbat::DecodeNameHex("8BA1"), u"\u8ba1");
  EXPECT_EQ(pbat::DecodeNameHex("d83dde00"), u"\U0001F600");
  EXPECT_EQ(pbat::DecodeNameHex(""), u"");
}

}  // namespace
