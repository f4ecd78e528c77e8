// Table tests of the unsolicited-line parsers, with lines shaped as the modem
// sends them and the edge cases the handlers must survive.

#include <gtest/gtest.h>

#include "core/mainwindow/UnsolicitedLines.h"

namespace {

using namespace unsolicited;
using platform::W;

// At most four digits are read, so 12345 gives 1234 and a long run of nines gives 9999 without
// overflowing. Reading stops at the comma, extra spaces are skipped, and a missing or non-numeric
// value reads as 0.
TEST(UnsolicitedLines, Rssi) {
  struct Row {
    const char* line;
    int value;
  } rows[] = {
      {"+RSSI: 3", 3},       {"+RSSI: 5,1", 5},    {"+RSSI: 6", 6},        {"+RSSI: 12345,0", 1234},
      {"+RSSI: ", 0},        {"+RSSI:", 0},        {"+RSSI: x,3", 0},      {"+RSSI: -1", -1},
      {"+RSSI:  4", 4},      {"+RSSI: 99999999999999", 9999},
  };
  for (const Row& r : rows) EXPECT_EQ(ParseRssi(r.line), r.value) << r.line;
}

// The status parser takes the text after the prefix and reads the number before the first comma;
// an empty field gives 0.
TEST(UnsolicitedLines, NetworkStatusAndService) {
  EXPECT_EQ(ParseNetworkStatus("2,1"), 2);
  EXPECT_EQ(ParseNetworkStatus("3"), 3);
  EXPECT_EQ(ParseNetworkStatus(",3"), 0);
  EXPECT_EQ(ParseNetworkStatus(""), 0);
  struct Row {
    int value, type, cls;
  } rows[] = {{0, 4, 1}, {1, 1, 1}, {2, 2, 1}, {3, 5, 2}, {4, 3, 2}, {5, 6, 2}, {6, 0, 0}, {9, 0, 0}, {-1, 0, 0}};
  for (const Row& r : rows) {
    NetworkService s = MapNetworkService(r.value);
    EXPECT_EQ(s.type, r.type) << r.value;
    EXPECT_EQ(s.cls, r.cls) << r.value;
  }
}

TEST(UnsolicitedLines, Plmn) {
  EXPECT_EQ(ParsePlmn("\"Orvo Net\""), "Orvo Net");
  EXPECT_EQ(ParsePlmn("\"\""), "");   // two quotes: empty
  EXPECT_EQ(ParsePlmn("\"A\""), "A");
  EXPECT_EQ(ParsePlmn("ab"), "");
  EXPECT_EQ(ParsePlmn(""), "");
  EXPECT_EQ(ParsePlmn("xNamey"), "Name");  // the first and last characters go, quotes or not
  // Long names are cut: 1000 characters between the quotes come back as 127.
  EXPECT_EQ(ParsePlmn("\"" + std::string(1000, 'n') + "\"").size(), 127u);
}

// The digits are looked for anywhere in the text and in a fixed order, so a line holding several
// of them gives the event tested first, not the one written first.
TEST(UnsolicitedLines, HandsetNotify) {
  struct Row {
    const char* line;
    HandsetEvent event;
  } rows[] = {
      {"HANDSET_NOTIFY: 5", HandsetEvent::CallEnded},  {"HANDSET_NOTIFY: 0", HandsetEvent::HandsetOff},
      {"HANDSET_NOTIFY: 1", HandsetEvent::HandsetOn},  {"HANDSET_NOTIFY: 2", HandsetEvent::HangUp},
      {"HANDSET_NOTIFY: 0,5", HandsetEvent::CallEnded},  // both "5" and "0": "5" wins
      {"HANDSET_NOTIFY: 21", HandsetEvent::HandsetOn},   // "1" is tested before "2"
      {"HANDSET_NOTIFY: 7", HandsetEvent::None},       {"HANDSET_NOTIFY: ", HandsetEvent::None},
  };
  for (const Row& r : rows) EXPECT_EQ(ParseHandsetNotify(W(r.line)), r.event) << r.line;
}

// The number after the text limits its length: 5 cuts "Hello World" to "Hello". A limit beyond the
// text (11), a negative one or none at all keeps the whole text.
TEST(UnsolicitedLines, CdText) {
  struct Row {
    const char* line;
    bool parsed;
    const char* text;
  } rows[] = {
      {"+CDTEXT: \"Hello World\",5", true, "Hello"},
      {"+CDTEXT: \"Hello\",11", true, "Hello"},
      {"+CDTEXT: \"Hello\",5", true, "Hello"},
      {"+CDTEXT: \"Hello\"", true, "Hello"},
      {"+CDTEXT: \"Hello\",x", true, ""},  // no number reads as 0
      {"+CDTEXT: \"Hello\",-2", true, "Hello"},
      {"+CDTEXT: \"", false, ""},
      {"+CDTEXT: ab", false, ""},
      {"+CDTEXT: \"\"", false, ""},  // not longer than 11 characters
  };
  for (const Row& r : rows) {
    auto text = ParseCdText(W(r.line));
    // No value (the line was not parsed) is kept apart from an empty text, which a length of 0
    // gives.
    ASSERT_EQ(text.has_value(), r.parsed) << r.line;
    if (text) {
      EXPECT_EQ(*text, W(r.text)) << r.line;
    }
  }
}

}  // namespace
