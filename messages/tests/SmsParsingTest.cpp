/*
 * Feeds modem text straight into the SMS parsers and text helpers, with no port or receiver
 * involved. Tables pair an input with its expected fields, while the +CMGR tests build a reply
 * with Reply and pass its rows and count to ParseCmgrResponse. Code pages and extracted numbers
 * are shared global state, so tests set the pages they depend on. One test runs seeded mutations
 * and checks limits instead of exact results.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "messages/SmsParsing.h"
#include "messages/SmsText.h"
#include "platform/files/OleDate.h"

using namespace platform;

namespace {

// Dereferences the conversion result without a check, so pass a time that a parser has already
// accepted.
CalendarTime Cal(const OleDateTime& t) { return *CalendarFromOleDate(t.m_dt); }

// Rows start zeroed and strncpy stops one short of the row size, so a cut line stays terminated.
// Give it at most three strings, because count indexes the rows directly.
struct Reply {
  char lines[3][kAtLineSize] = {};
  uint16_t count = 0;
  Reply(std::initializer_list<const char*> l) {
    for (const char* s : l) std::strncpy(lines[count++], s, kAtLineSize - 1);
  }
};

}  // namespace

// The zone suffix does not shift the result: "23:59:59+22" still gives 23:59:59, and the suffix
// may be absent. Year 09 becomes 2009. A date without its full time is refused, not read as
// midnight.
TEST(SmsParsing, TimeStamps) {
  struct Case {
    const char* stamp;
    bool ok;
    CalendarTime cal;
  } cases[] = {
      {"09/12/31,23:59:59+22", true, {2009, 12, 31, 23, 59, 59}},
      {"26/02/03,04:05:06", true, {2026, 2, 3, 4, 5, 6}},
      {"09/13/01,10:00:00", false, {}},
      {"09/12/31+22", false, {}},
      {"09/12/31,", false, {}},
      {"09/12,10:00:00", false, {}},
      {"09/12/31,10:00", false, {}},
      {"09/12/31,24:00:00", false, {}},
      {"09/04/31,10:00:00", false, {}},  // no 31 April
      {"", false, {}},
      {"garbage", false, {}},
  };
  for (const auto& c : cases) {
    OleDateTime t;
    EXPECT_EQ(ParseSmsTimeStamp(c.stamp, t), c.ok) << c.stamp;
    if (c.ok) {
      EXPECT_EQ(Cal(t), c.cal) << c.stamp;
    }
  }
}

// The text is reference/part/total, with parts counted from 1: 5/5/5 passes, 7/3/2 fails because 3
// exceeds 2, and 1/0/2 fails on part 0. Reference 300 needs more than a byte.
TEST(SmsParsing, ConcatInfo) {
  struct Case {
    const char* text;
    bool ok;
    uint16_t ref;
    uint8_t seq, total;
  } cases[] = {
      {"300/1/2", true, 300, 1, 2}, {"7/3/2", false, 0, 0, 0}, {"1/0/2", false, 0, 0, 0},
      {"1/2", false, 0, 0, 0},      {"", false, 0, 0, 0},      {"5/5/5", true, 5, 5, 5},
      {"a/b/c", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // No case expects 99, so a refused text passes only if the parser itself writes the zeros.
    uint16_t ref = 99;
    uint8_t seq = 99, total = 99;
    EXPECT_EQ(ParseConcatInfo(c.text, ref, seq, total), c.ok) << c.text;
    EXPECT_EQ(ref, c.ref) << c.text;
    EXPECT_EQ(seq, c.seq) << c.text;
    EXPECT_EQ(total, c.total) << c.text;
  }
}

// One reply is read twice, and the last argument decides what its fourth field means. With false,
// 12/1/2 is plain centre text; with true it is reference 12, part 1 of 2, and the centre comes
// from the fifth field.
TEST(SmsParsing, CmgrFieldsByNetworkType) {
  SetCodePages("CP1252", "CP437");
  Reply r{"+CMGR: \"REC UNREAD\",\"+4412\",\"09/12/31,23:59:59+22\",\"12/1/2\",\"+4499\"",
          "00480069", "OK"};
  SmsRecord w;
  ASSERT_TRUE(ParseCmgrResponse(r.lines, r.count, w, kCmgrReceivedOnly, false));
  EXPECT_EQ(w.m_nStatus, 0);
  EXPECT_EQ(w.GetNumber(), u"+4412");
  EXPECT_EQ(w.GetCenter(), u"12/1/2");  // WCDMA: the fourth field is the centre
  EXPECT_FALSE(w.m_byFlags & SMS_FLAG_PART);
  EXPECT_EQ(std::string(w.m_szText), "Hi");
  EXPECT_EQ(Cal(w.m_dtTime), (CalendarTime{2009, 12, 31, 23, 59, 59}));

  SmsRecord c;
  ASSERT_TRUE(ParseCmgrResponse(r.lines, r.count, c, kCmgrReceivedOnly, true));
  EXPECT_TRUE(c.m_byFlags & SMS_FLAG_PART);
  EXPECT_EQ(c.m_wConcatRef, 12);
  EXPECT_EQ(c.m_byConcatSeq, 1);
  EXPECT_EQ(c.m_byConcatTotal, 2);
  EXPECT_EQ(c.GetCenter(), u"+4499");
  EXPECT_TRUE(IsCdma2000Type(u"cdma2000"));
  EXPECT_FALSE(IsCdma2000Type(u"WCDMA"));
}

TEST(SmsParsing, CmgrStoredAndBadReplies) {
  Reply stored{"+CMGR: \"STO SENT\",\"12345678901234567890\",\"\",\"3/2/2\",\"\"", "0041", "OK"};
  SmsRecord r;
  EXPECT_FALSE(ParseCmgrResponse(stored.lines, stored.count, r, kCmgrReceivedOnly, false));
  ASSERT_TRUE(ParseCmgrResponse(stored.lines, stored.count, r, kCmgrAll, false));
  EXPECT_EQ(r.m_nStatus, 1);  // stored messages read back as read
  EXPECT_EQ(r.GetNumber(), u"1234567890123456");  // cut to 16
  EXPECT_EQ(r.m_byConcatSeq, 2);
  SmsRecord cd;
  ASSERT_TRUE(ParseCmgrResponse(stored.lines, stored.count, cd, kCmgrAll, true));
  EXPECT_FALSE(cd.m_byFlags & SMS_FLAG_PART);  // CDMA2000: the multipart field is the third

  // Without exactly three lines there is no text; odd hex loses only its tail.
  Reply two{"+CMGR: \"REC READ\",\"1\",\"\",\"\",\"\"", "OK"};
  SmsRecord t;
  ASSERT_TRUE(ParseCmgrResponse(two.lines, two.count, t, kCmgrReceivedOnly, false));
  EXPECT_EQ(t.m_szText[0], 0);
  const double now = t.m_dtTime.m_dt;
  EXPECT_GT(now, 0);  // the PC's time stands in
  Reply odd{"+CMGR: \"REC READ\",\"1\"", "0041004", "OK"};
  // 0041004 holds one full group, 0041 for A; the three digits left over are dropped. The header
  // may also end after the number.
  ASSERT_TRUE(ParseCmgrResponse(odd.lines, odd.count, t, kCmgrReceivedOnly, false));
  EXPECT_EQ(std::string(t.m_szText), "A");

  for (const char* bad : {"+CMGR: \"REC LOST\",\"1\"", "+CMGR: ", "+CMGR: REC READ,1", "OK",
                          "+CMGR: \"\"\"\"\""}) {
    Reply b{bad, "0041", "OK"};
    SmsRecord x;
    EXPECT_FALSE(ParseCmgrResponse(b.lines, b.count, x, kCmgrAll, false)) << bad;
  }
  // A body over 160 characters keeps 160 bytes.
  Reply longBody{"+CMGR: \"REC READ\",\"1\"", "", "OK"};
  std::string hex;
  for (int i = 0; i < 190; ++i) hex += "0061";
  std::strcpy(longBody.lines[1], hex.c_str());
  ASSERT_TRUE(ParseCmgrResponse(longBody.lines, longBody.count, t, kCmgrAll, false));
  EXPECT_EQ(std::strlen(t.m_szText), 160u);
}

TEST(SmsParsing, LabelsConcatCheckNumbers) {
  char buf[16] = "keep";
  EXPECT_TRUE(FormatPartLabel(buf, sizeof buf, 2, 3));
  EXPECT_STREQ(buf, "(2/3)");
  std::strcpy(buf, "keep");
  EXPECT_FALSE(FormatPartPrefix(buf, sizeof buf, 1, 4, 3));
  EXPECT_FALSE(FormatPartLabel(buf, sizeof buf, 0, 3));
  EXPECT_STREQ(buf, "keep");

  SmsRecord r;
  r.m_byFlags = SMS_FLAG_PART | SMS_FLAG_NEWEST;
  r.m_wConcatRef = 9;
  r.m_byConcatSeq = 3;
  r.m_byConcatTotal = 2;
  // Part 3 of 2 is impossible, so the check clears the part flag and the reference but leaves the
  // newest flag alone.
  EXPECT_FALSE(CheckConcatInfo(r));
  EXPECT_EQ(r.m_byFlags, SMS_FLAG_NEWEST);
  EXPECT_EQ(r.m_wConcatRef, 0);

  SetCodePages("CP1252", "CP437");
  // Five digits in a row qualify: 1234 is one short, and spaces split the +44 number into groups
  // of at most four.
  EXPECT_EQ(ExtractNumbers("call 0123456 or 1234, +44 20 7946 0958 x 99999"), 2);
  EXPECT_STREQ(g_ExtractedNumbers.m_szNumbers[0], "0123456");
  EXPECT_STREQ(g_ExtractedNumbers.m_szNumbers[1], "99999");
  std::string many;
  for (int i = 0; i < 12; ++i) many += "55555 ";
  EXPECT_EQ(ExtractNumbers(many), 10);
  EXPECT_EQ(ExtractNumbers(std::string(33, '7')), 0);  // too long to be a number
  SetCodePages("CP932", "CP437");
  // In CP932 the byte 0x82 starts a two-byte character, leaving 12 and 4567, both too short. The
  // literal is split because the hex escape would otherwise swallow the digits after it.
  EXPECT_EQ(ExtractNumbers("12\x82" "34567"), 0);  // the lead byte takes the 3 with it
  SetCodePages("CP1252", "CP437");
}

// Mutated modem replies (bytes flipped, cut, repeated) through every parser
// of modem input: under the sanitizers nothing reads or writes out of
// bounds, and the results stay within their fields.
TEST(SmsParsing, MutatedRepliesNeverCrash) {
  SetCodePages("CP1252", "CP437");
  const std::vector<std::string> seeds = {
      "+CMGR: \"REC UNREAD\",\"+4412\",\"09/12/31,23:59:59+22\",\"12/1/2\",\"+4499\"",
      "+CMGR: \"STO SENT\",\"12345678901234567890\",\"\",\"3/2/2\",\"\"",
      "0048006900200041004200430044",
      "09/12/31,23:59:59+22",
      "300/1/2",
      "call 0123456 or 1234, +44 20 7946 0958"};
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat in short cycles, so the lowest eight are dropped.
    return (seed >> 8) & 0xFFFFFF;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string s = seeds[next() % seeds.size()];
    const int edits = 1 + next() % 6;
    for (int e = 0; e < edits && !s.empty(); ++e) {
      const size_t pos = next() % s.size();
      switch (next() % 4) {
        case 0: s[pos] = static_cast<char>(next() & 0xFF); break;
        case 1: s.erase(pos, 1 + next() % 8); break;
        case 2: s.insert(pos, std::string(1 + next() % 40, static_cast<char>(next() & 0xFF))); break;
        default: s += s.substr(pos); break;
      }
    }
    // Leaves a zero byte at the end of the row. The copies use memcpy because a mutated string may
    // contain null bytes.
    if (s.size() > kAtLineSize - 1) s.resize(kAtLineSize - 1);
    char lines[3][kAtLineSize] = {};
    std::memcpy(lines[0], s.data(), s.size());
    std::memcpy(lines[1], s.data(), s.size());
    std::strcpy(lines[2], "OK");
    SmsRecord r;
    if (ParseCmgrResponse(lines, 3, r, kCmgrAll, round % 2 == 0)) {
      EXPECT_LE(r.m_nStatus, 1);
      EXPECT_LE(strnlen(r.m_szText, sizeof r.m_szText), 160u);
    }
    OleDateTime t;
    ParseSmsTimeStamp(s, t);
    uint16_t ref;
    uint8_t seq, total;
    if (ParseConcatInfo(s, ref, seq, total)) {
      EXPECT_GE(total, seq);
      EXPECT_GT(seq, 0);
    }
    const WString decoded = DecodeUcs2Hex(s);
    EXPECT_LE(decoded.size(), s.size() / 4);
    EXPECT_LE(ExtractNumbers(s), 10);
    EXPECT_LE(SplitQuotedFields(s, 5).size(), 5u);
  }
}

// The return value counts fields, at most five, including those without a figure. In "-1,7x," the
// negative gives 0, 7x keeps its leading 7, and the trailing comma opens an empty third field, so
// the count is 3. Oversized figures stop at kMaxCpmsFigure.
TEST(SmsParsing, CpmsFiguresTable) {
  struct Case {
    const char* text;
    int count;
    long v[5];
  } cases[] = {
      {"3,512,0,256,3", 5, {3, 512, 0, 256, 3}},
      {"\"ME\",3,512", 3, {0, 3, 512, 0, 0}},  // a storage name is no figure
      {" 12, 40", 2, {12, 40, 0, 0, 0}},
      {"99999999999999999999999,1", 2, {kMaxCpmsFigure, 1, 0, 0, 0}},
      {"-1,7x,", 3, {0, 7, 0, 0, 0}},
      {"", 1, {0, 0, 0, 0, 0}},
      {"1,2,3,4,5,6,7", 5, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    // Left unset, so zeros beyond the last field must come from the parser.
    long v[5];
    EXPECT_EQ(ParseCpmsFigures(c.text, v), c.count) << c.text;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(v[i], c.v[i]) << c.text << " #" << i;
  }
}

// Commas inside quotes belong to the field, and an empty place between commas yields nothing, so
// "a,b",,"c" gives two fields. Fields after the fourth are dropped.
TEST(SmsParsing, NoticeFieldsTable) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    bool unquotedFourth;
    V fields;
  } cases[] = {
      {"\"+4412\",\"26/02/03,04:05:06+00\",\"0\",12/1/2", true,
       V{"+4412", "26/02/03,04:05:06+00", "0", "12/1/2"}},
      {"\"+4412\",\"26/02/03,04:05:06+00\",\"0\",12/1/2", false,
       V{"+4412", "26/02/03,04:05:06+00", "0"}},
      {"\"a,b\",,\"c\"", false, V{"a,b", "c"}},
      {"\"unterminated", true, V{"unterminated"}},
      {"\"1\",\"2\",\"3\",\"4\",\"5\"", true, V{"1", "2", "3", "4"}},
      {"", true, V{}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitNoticeFields(c.text, c.unquotedFourth), c.fields) << c.text;
}
