// Table tests of the AT line framer: bytes in, responses (class and lines) out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/atchannel/AtFramer.h"

namespace {

// Equality and the stream operator below let EXPECT_EQ compare whole response lists and print them
// on a mismatch. googletest finds the operator by argument-dependent lookup, so it has to stay in
// the same namespace as this type.
struct Response {
  int cls;
  std::vector<std::string> lines;
  bool operator==(const Response&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Response& r) {
  os << "{" << r.cls;
  for (const auto& l : r.lines) os << ", \"" << l << "\"";
  return os << "}";
}

// Collects what the framer hands to its callback. The callback captures this, so a Recorder must
// stay where it was built: the framer of a copy would still append to the first object's list.
class Recorder {
 public:
  Recorder()
      : framer_([this](int cls, CAtFramer::Lines lines, uint16_t count) {
          Response r{cls, {}};
          // Copies the text out of the framer's buffer during the callback. The string is built
          // from a C string and so ends at the first NUL: the line "\0\x02zz" is recorded as "".
          for (int i = 0; i < count; ++i) r.lines.emplace_back(lines[i]);
          got.push_back(r);
        }) {}
  void Feed(const std::string& bytes) {
    // Read as unsigned char, a byte such as 0xff has the value 255, not -1 as it would where char
    // is signed.
    for (unsigned char b : bytes) framer_.Feed(b);
  }
  std::vector<Response> got;
  CAtFramer framer_;
};

struct Case {
  const char* name;
  // A std::string, since input may hold NUL bytes. The garbage row passes its length, 16, because
  // the bare literal would end at the embedded NUL.
  std::string input;
  std::vector<Response> expected;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"answer and OK", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n", {{0, {"+CSQ: 20,99", "OK"}}}},
      {"answer directly followed by OK", "\r\n$HMIN: 0,0\r\nOK\r\n", {{0, {"$HMIN: 0,0", "OK"}}}},
      {"echo before the first CR LF", "ATE0\r\r\nOK\r\n", {{0, {"OK"}}}},
      {"prompt", "\r\n> ", {{0, {"> "}}}},
      {"ERROR", "\r\nERROR\r\n", {{1, {"ERROR"}}}},
      {"CME error", "\r\n+CME ERROR: 10\r\n", {{5, {"+CME ERROR: 10"}}}},
      {"CMS error 500 is row 6", "\r\n+CMS ERROR: 500\r\n", {{6, {"+CMS ERROR: 500"}}}},
      {"header with body", "\r\n+CMT: \"+15551234\",,\"26/12/17\"\r\nhello\r\n",
       {{10, {"+CMT: \"+15551234\",,\"26/12/17\"", "hello"}}}},
      {"header followed by an empty line", "\r\n+CMT: x\r\n\r\n", {{10, {"+CMT: x"}}}},
      {"status report header", "\r\n+CDS: 6,1\r\n07911326\r\n", {{26, {"+CDS: 6,1", "07911326"}}}},
      {"unsolicited codes", "\r\nRING\r\n\r\n+RSSI: 4\r\n\r\nCurrent PLMN: \"Orvo\"\r\n",
       {{2, {"RING"}}, {15, {"+RSSI: 4"}}, {24, {"Current PLMN: \"Orvo\""}}}},
      // The unsolicited code goes out alone; the answer keeps its line.
      {"unsolicited code in the middle of an answer", "\r\n+CSQ: 20,99\r\n\r\n+RSSI: 3\r\n\r\nOK\r\n",
       {{15, {"+RSSI: 3"}}, {0, {"+CSQ: 20,99", "OK"}}}},
      {"header in the middle of an answer", "\r\nline1\r\n\r\n+CMT: h\r\nbody\r\n\r\nOK\r\n",
       {{10, {"+CMT: h", "body"}}, {0, {"line1", "OK"}}}},
      {"dollar answers are ordinary", "\r\n$CSMSS: 1\r\n\r\nOK\r\n", {{0, {"$CSMSS: 1", "OK"}}}},
      {"malformed line end drops the line", "\r\nline\rX\r\nOK\r\n", {{0, {"OK"}}}},
      {"garbage and NUL bytes", std::string("\x01\xff\r\n\0\x02zz\r\n\r\nOK\r\n", 16), {{0, {"", "OK"}}}},
      {"bytes between CR and LF are lost", "\r\r\rX\r\nOK\r\n", {{0, {"OK"}}}},
      {"two responses", "\r\nOK\r\n\r\nERROR\r\n", {{0, {"OK"}}, {1, {"ERROR"}}}},
  };
  return cases;
}

TEST(AtFramer, Table) {
  for (const Case& c : Cases()) {
    Recorder r;
    r.Feed(c.input);
    EXPECT_EQ(r.got, c.expected) << c.name;
    // A response has to take its lines with it; a count left above zero would put stale lines in
    // front of the next answer.
    EXPECT_EQ(r.framer_.LineCount(), 0) << c.name;
  }
}

TEST(AtFramer, SplitAtEveryByteGivesTheSameResponses) {
  for (const Case& c : Cases()) {
    // k runs up to the size itself, so an empty first part and an empty second part are tried too.
    for (size_t k = 0; k <= c.input.size(); ++k) {
      Recorder r;
      r.Feed(c.input.substr(0, k));
      const size_t early = r.got.size();
      r.Feed(c.input.substr(k));
      EXPECT_EQ(r.got, c.expected) << c.name << " split at " << k;
      EXPECT_LE(early, c.expected.size());
    }
  }
}

TEST(AtFramer, LongLinesAreCutAt799Characters) {
  // The lengths lie just below, at and just above the limit, and far beyond it: 798 and 799 stay
  // whole, 800 and 5000 both come out as 799.
  for (size_t len : {798u, 799u, 800u, 5000u}) {
    Recorder r;
    r.Feed("\r\n" + std::string(len, 'a') + "\r\n\r\nOK\r\n");
    ASSERT_EQ(r.got.size(), 1u) << len;
    EXPECT_EQ(r.got[0].lines[0].size(), std::min<size_t>(len, 799)) << len;
    // The cut-off rest of the long line must not spill into a line of its own, or "OK" would no
    // longer be at index 1.
    EXPECT_EQ(r.got[0].lines[1], "OK");
  }
}

TEST(AtFramer, ManyLinesKeepTheFinalResultLast) {
  for (int n : {28, 29, 30, 31, 45}) {
    Recorder r;
    std::string in;
    for (int i = 0; i < n; ++i) in += "\r\nline" + std::to_string(i) + "\r\n";
    r.Feed(in + "\r\nOK\r\n");
    ASSERT_EQ(r.got.size(), 1u) << n;
    const auto& lines = r.got[0].lines;
    // The n lines and the final result make n + 1, capped at kAtMaxLines. Surplus lines are lost
    // from the middle: "line0" stays first and "OK" still gets the last place.
    ASSERT_EQ(lines.size(), static_cast<size_t>(std::min(n + 1, kAtMaxLines))) << n;
    EXPECT_EQ(lines.back(), "OK");
    EXPECT_EQ(lines.front(), "line0");
    // The channel goes on framing normally afterwards.
    r.Feed("\r\n+CSQ: 1,99\r\n\r\nOK\r\n");
    ASSERT_EQ(r.got.size(), 2u);
    EXPECT_EQ(r.got[1], (Response{0, {"+CSQ: 1,99", "OK"}}));
  }
}

TEST(AtFramer, HeaderAtTheLastLineKeepsItsBody) {
  for (const char* header : {"+CMT: h", "+CDS: h"}) {
    Recorder r;
    std::string in;
    for (int i = 0; i < 29; ++i) in += "\r\nl" + std::to_string(i) + "\r\n";
    r.Feed(in + "\r\n" + header + "\r\nbody\r\n\r\nOK\r\n");
    ASSERT_EQ(r.got.size(), 2u);
    // Header and body leave first as a response of their own, which frees their places for the
    // "OK" of the waiting answer.
    EXPECT_EQ(r.got[0].lines, (std::vector<std::string>{header, "body"}));
    const auto& answer = r.got[1].lines;
    ASSERT_EQ(answer.size(), 30u);  // the 29 lines and the final result
    EXPECT_EQ(answer[28], "l28");
    EXPECT_EQ(answer.back(), "OK");
    r.Feed("\r\n+CSQ: 1,99\r\n\r\nOK\r\n");
    EXPECT_EQ(r.got.back(), (Response{0, {"+CSQ: 1,99", "OK"}}));
  }
}

TEST(AtFramer, ClassificationRows) {
  EXPECT_EQ(CAtFramer::ClassifyAtLine("OK"), 0);
  EXPECT_EQ(CAtFramer::ClassifyAtLine("OK "), 32);  // rows 0 to 4 match whole lines
  // Class 32 is what a line gets when no row matches it; "RINGING" begins like "RING", but that
  // row wants the whole line.
  EXPECT_EQ(CAtFramer::ClassifyAtLine("RINGING"), 32);
  EXPECT_EQ(CAtFramer::ClassifyAtLine("NO CARRIER"), 3);
  EXPECT_EQ(CAtFramer::ClassifyAtLine("+CMS ERROR: 322"), 6);
  EXPECT_EQ(CAtFramer::ClassifyAtLine("+CMTI: \"SM\",3"), 9);
  EXPECT_EQ(CAtFramer::ClassifyAtLine("+RVMFBUPDATE: OK"), 14);  // "+RVMFB: " does not match
  EXPECT_EQ(CAtFramer::ClassifyAtLine("+CUSD: 0"), 27);
  EXPECT_EQ(CAtFramer::ClassifyAtLine("+HVPRIV: 1"), 30);
  EXPECT_EQ(CAtFramer::ClassifyAtLine("Programming Successful"), 29);
  EXPECT_EQ(CAtFramer::ClassifyAtLine("$CPBSS: 1"), 32);
}

TEST(AtFramer, EndlessLineDoesNotOverrun) {
  Recorder r;
  r.Feed("\r\n");
  // No line end arrives during these 100000 bytes, so the limit has to hold as each byte is
  // stored, not when the line is closed.
  r.Feed(std::string(100000, 'x'));
  r.Feed("\r\n\r\nOK\r\n");
  ASSERT_EQ(r.got.size(), 1u);
  EXPECT_EQ(r.got[0].lines[0].size(), 799u);
}

}  // namespace
