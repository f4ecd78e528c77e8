// Table tests of the answer parsers with answers shaped as the modem sends them.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/atchannel/AtAnswers.h"

namespace {

using namespace atanswers;
using platform::W;

// Builds the 30 by 800 array and line count that the multi-line parsers take. The vector may hold
// at most 30 strings, one for each row of buf.
struct Lines {
  explicit Lines(std::vector<std::string> v) {
    // strncpy writes no terminator when a string has 799 or more characters, so the zeroed last
    // byte of each row is what ends such a line.
    std::memset(buf, 0, sizeof buf);
    n = static_cast<uint16_t>(v.size());
    for (size_t i = 0; i < v.size(); ++i) std::strncpy(buf[i], v[i].c_str(), 799);
  }
  char buf[30][800];
  uint16_t n;
};

TEST(AtAnswers, Operator) {
  // The cad column decides what an answer without a name gives: an empty name for 0, the built-in
  // name for 1. The last row shows that the space after the colon is part of the expected prefix.
  struct Row {
    const char* first;
    const char* last;
    int cad;
    bool handled;
    const char* name;
  } rows[] = {
      {"+COPS: 0,0,\"Orvo Net\"", "OK", 0, true, "Orvo Net"},
      {"+COPS: 0,0,\"Open", "OK", 0, true, "Open"},  // no closing quote: to the end
      {"+COPS: 0", "OK", 0, true, ""},
      {"+COPS: 0", "OK", 1, true, kBuiltInOperatorName},
      {"+COPS: 0,0,\"X\"", "ERROR", 0, false, "unchanged"},
      {"+COPS:0,0,\"X\"", "OK", 0, false, "unchanged"},
  };
  for (const Row& r : rows) {
    // Starting from a marker text shows that a refused answer leaves the caller's name untouched
    // rather than emptied.
    std::string name = "unchanged";
    EXPECT_EQ(ParseOperator(r.first, r.last, r.cad, name), r.handled) << r.first;
    EXPECT_EQ(name, r.name) << r.first;
  }
  std::string name;
  // The last argument caps the name: 300 characters come back as 127, which with a terminator fill
  // the 128-byte operator buffer of CModemStatus.
  ParseOperator("+COPS: 0,0,\"" + std::string(300, 'n') + "\"", "OK", 0, name, 127);
  EXPECT_EQ(name.size(), 127u);
}

TEST(AtAnswers, Signal) {
  // Strength 20 gives level 3 and 31 gives 5, while 36 and 99 both give 6. An answer without the
  // second number is refused and leaves level at -1.
  struct Row {
    const char* line;
    bool parsed;
    int level;
  } rows[] = {
      {"+CSQ: 20,99", true, 3}, {"+CSQ: 99,99", true, 6}, {"+CSQ: 31,0", true, 5}, {"+CSQ: 0,99", true, 0},
      {"+CSQ: 36,99", true, 6}, {"+CSQ: 20", false, -1}, {"+CSQ:20,99", false, -1}, {"", false, -1},
  };
  for (const Row& r : rows) {
    int level = -1;
    EXPECT_EQ(ParseSignal(r.line, level), r.parsed) << r.line;
    EXPECT_EQ(level, r.level) << r.line;
  }
}

TEST(AtAnswers, Hmin) {
  // A missing count reads as 0, so "$HMIN: 3" gives 3 and 0. NoState and NotAnswer both leave the
  // two outputs as they were, hence the -1 start values.
  struct Row {
    const char* first;
    const char* last;
    HminResult result;
    int state, count;
  } rows[] = {
      {"$HMIN: 0,0", "OK", HminResult::Parsed, 0, 0},
      {"$HMIN: 1,5", "OK", HminResult::Parsed, 1, 5},
      {"$HMIN: 0,7", "OK", HminResult::Parsed, 0, 7},
      {"$HMIN: 2,12", "OK", HminResult::Parsed, 2, 12},
      {"$HMIN: 3", "OK", HminResult::Parsed, 3, 0},
      {"$HMIN: ", "OK", HminResult::NoState, -1, -1},
      {"ERROR", "ERROR", HminResult::NotAnswer, -1, -1},
      {"$HMIN: 1,1", "ERROR", HminResult::NotAnswer, -1, -1},
  };
  for (const Row& r : rows) {
    int s = -1, c = -1;
    EXPECT_EQ(ParseHmin(r.first, r.last, s, c), r.result) << r.first;
    EXPECT_EQ(s, r.state) << r.first;
    EXPECT_EQ(c, r.count) << r.first;
  }
}

TEST(AtAnswers, StorageAnswers) {
  int v = -1;
  EXPECT_TRUE(ParseStorageAnswer("$CSMSS: 1", "OK", "$CSMSS:", v));
  EXPECT_EQ(v, 1);
  // The first character counts: the "+" form is the unsolicited notice and must not pass as the
  // answer to the "$" query.
  EXPECT_FALSE(ParseStorageAnswer("+CSMSS: 1", "OK", "$CSMSS:", v));
  EXPECT_FALSE(ParseStorageAnswer("$CPBSS: 1", "ERROR", "$CPBSS:", v));
  EXPECT_TRUE(ParseStorageAnswer("$CPBSS:0", "OK", "$CPBSS:", v));
  EXPECT_EQ(v, 0);
}

TEST(AtAnswers, SysConfig) {
  struct Row {
    std::vector<std::string> lines;
    int mode, order, choice;
  } rows[] = {
      {{"^SYSCONFIG: 13,0,1,2", "OK"}, 13, 0, 0},
      {{"^SYSCONFIG: 14,2,1,2", "OK"}, 14, 2, 1},
      {{"^SYSCONFIG: 2,1,1,2", "OK"}, 2, 1, 2},
      {{"^SYSCONFIG: 2,2,1,2", "OK"}, 2, 2, 3},
      {{"^SYSCONFIG: 7,9,1,2", "OK"}, 15, 3, 3},
      {{"^SYSCONFIG: 2,0,1,2", "", "OK"}, 15, 3, 3},  // three lines
      {{"^SYSCONFIG: 13", "OK"}, 13, 3, 0},
      {{"ERROR"}, 15, 3, 3},
  };
  for (const Row& r : rows) {
    Lines l(r.lines);
    // Starting at 0 proves that the parser itself writes the fallbacks 15 and 3, for example when
    // mode 7 and order 9 are not accepted or the answer has three lines.
    int m = 0, o = 0;
    ParseSysConfig(l.buf, l.n, m, o);
    EXPECT_EQ(m, r.mode) << r.lines[0];
    EXPECT_EQ(o, r.order) << r.lines[0];
    // Modes 13 and 14 alone settle choices 0 and 1. Mode 2 gives 2 only with order 1, and the
    // fallback pair 15 and 3 gives 3.
    EXPECT_EQ(NetModeChoice(m, o), r.choice) << r.lines[0];
  }
}

TEST(AtAnswers, TextAnswers) {
  EXPECT_EQ(ParseFirmware("V1.0.2 Build 0417"), W("V1.0.2"));
  EXPECT_EQ(ParseFirmware("M6280B-SCAUWGYM"), W("M6280B-SCAUWGYM"));
  // This lower-case error yields the text after the colon, leading space included.
  EXPECT_EQ(ParseFirmware("+cme error: 100"), W(" 100"));
  EXPECT_EQ(ParseIdentity("A1000009ABCDEF"), W("A1000009ABCDEF"));
  EXPECT_EQ(ParseIdentity("+CME ERROR: 4"), W(""));
  EXPECT_EQ(ParseIdentity("ERROR"), W(""));
  EXPECT_EQ(ParseMdn("+MDN: 5551230001"), W("5551230001"));
  EXPECT_EQ(ParseMdn("+MDN:"), W(""));
  EXPECT_EQ(ParseMdn("+CME ERROR: 10"), W(""));
  EXPECT_EQ(ParseSimLock("+CLCK: 1"), 1);
  EXPECT_EQ(ParseSimLock("+CLCK: 0"), 0);
  // An answer without a digit gives -1, so it can't be mistaken for 0, lock off.
  EXPECT_EQ(ParseSimLock("+CLCK: "), -1);
  EXPECT_EQ(LeadingValue("  -12x"), -12);
  EXPECT_EQ(LeadingValue("abc"), 0);
  // A value too large for an int stops at the largest one instead of wrapping.
  EXPECT_EQ(LeadingValue("99999999999999"), 0x7fffffff);
}

TEST(AtAnswers, LuhnDigit) {
  // Every second digit is doubled, less 9 when above 9: the doubled ones add up to 32 and the
  // others to 29, so 61 needs a 9 to reach a multiple of ten.
  EXPECT_EQ(AppendLuhnDigit(W("35693803564380")), W("356938035643809"));
  EXPECT_EQ(AppendLuhnDigit(W("49015420323751")), W("490154203237518"));
  // Only the first 14 digits are kept; the check digit 7 replaces whatever follows them.
  EXPECT_EQ(AppendLuhnDigit(W("12345678901234XYZ")), W("123456789012347"));
  EXPECT_EQ(AppendLuhnDigit(W("1234")), W("1234"));  // too short: unchanged
  EXPECT_EQ(AppendLuhnDigit(W("")), W(""));
  // This hexadecimal identity has 16 characters, so it is its form and not its length that keeps
  // it unchanged.
  EXPECT_EQ(AppendLuhnDigit(W("0x8050A4F2ABCDEF")), W("0x8050A4F2ABCDEF"));
}

TEST(AtAnswers, CallerIdentification) {
  // Spaces, brackets and hyphens are dropped from the number. An empty quoted number still counts
  // as parsed, whereas a missing quote on either side makes the parse fail with the number left
  // empty.
  struct Row {
    const char* line;
    bool parsed;
    const char* number;
  } rows[] = {
      {"+CLIP: \"+1 (555) 123-4567\",145,,,,0", true, "+15551234567"},  // type 145 is read in full
      {"+CLIP: \"5551234\",129", true, "+5551234"},
      {"+CLIP: \"5551234\",128,,,,0", true, "5551234"},
      {"+CLIP: \"*86#\",161", true, "*86#"},
      {"+CLIP: \"\",128", true, ""},
      {"+CLIP: \"5551234", false, ""},
      {"+CLIP: 5551234,145", false, ""},
  };
  for (const Row& r : rows) {
    platform::WString n;
    EXPECT_EQ(ParseClip(r.line, n), r.parsed) << r.line;
    EXPECT_EQ(n, W(r.number)) << r.line;
  }
}

TEST(AtAnswers, VoiceMail) {
  std::string c;
  int i = 0;
  // The first value is kept as text and the second as an integer, so "2,3" gives the string "2"
  // and the number 3.
  Lines ok({"+CVMI: 2,3", "OK"});
  EXPECT_TRUE(ParseVoiceMail(ok.buf, ok.n, c, i));
  EXPECT_EQ(c, "2");
  EXPECT_EQ(i, 3);
  // A count of -1 is still a valid answer and is passed on as text.
  Lines none({"+CVMI: -1,0", "OK"});
  EXPECT_TRUE(ParseVoiceMail(none.buf, none.n, c, i));
  EXPECT_EQ(c, "-1");
  Lines err({"ERROR"});
  EXPECT_FALSE(ParseVoiceMail(err.buf, err.n, c, i));
}

}  // namespace
