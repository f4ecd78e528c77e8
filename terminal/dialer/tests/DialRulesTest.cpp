// The dialer's and the directory's rules: the dial command, the answers'
// classes and speeds, the old dial times, the name order and the row texts.

#include <gtest/gtest.h>

#include "terminal/dialer/DialRules.h"
#include "terminal/mac/MacDate.h"

namespace terminal {
namespace {

const StringList kProfile = {"ATDT", "\r", "ATDP", "\r", "ATZ\r", "\r", "+++", "ATH\r", "",
                             "cCONNECT", "fBUSY", "fNO CARRIER", "iRING", "iOK", "pCARRIER", "qBLACKLISTED",
                             "xODD"};

TEST(DialRules, DialCommandLines) {
  StringList global(15);
  global[10] = "*70,";
  global[11] = "9,";
  struct Row {
    const char* init;
    std::string number;
    bool manual;
    char mode;
    const char* command;
  } rows[] = {
      {"ATZ", "5551234", false, 'T', "ATZ\rATDT5551234\r"},
      {"ATZ\r", "5551234", false, 'T', "ATZ\rATDT5551234\r"},
      {"", "5551234", false, 'P', "ATDP5551234\r"},
      // A number that is a command of its own gets no prefix, still the suffix.
      {"", "atx3dt555", false, 'T', "atx3dt555\r"},
      {"", "ATDT1", false, 'P', "ATDT1\r"},
      // Snippets: 0xA5 and '2' is item 12; 0xA5 and '7' stays.
      {"", "\xA5" "2" "555\xA5" "7", false, 'T', "ATDT9,555\xA5" "7\r"},
      {"", "\xA5" "1\xA5" "2" "1", false, 'T', "ATDT*70,9,1\r"},
      // The manual number: the init string gets no CR.
      {"AT&F", "123", true, 'T', "AT&FATDT123\r"},
  };
  for (const Row& row : rows) {
    DialInputs in{row.init, row.number, row.manual, row.mode, kProfile, global};
    EXPECT_EQ(DialCommand(in), row.command) << row.number;
  }
  DialInputs in{"ATZ", "5551234", false, 'T', kProfile, global};
  std::string line;
  EXPECT_TRUE(buildDialCommand(in, 0, line));
  EXPECT_EQ(line, "ATZ\r");
  EXPECT_FALSE(buildDialCommand(in, 1, line));
  EXPECT_EQ(line, "ATDT5551234\r");
  EXPECT_FALSE(buildDialCommand(in, 2, line));
  EXPECT_EQ(line, "");
  // At most 255 characters.
  in.number = std::string(300, '5');
  EXPECT_EQ(DialCommand(in).size(), 255u);
}

TEST(DialRules, ResponsesAreClassifiedAndLowerTheSpeed) {
  struct Row {
    const char* response;
    uint32_t speedBefore;
    char cls;
    uint32_t speedAfter;
  } rows[] = {
      {"CONNECT 2400", 9600, 'c', 2400},
      {"CONNECT 2401", 9600, 'c', 9600},
      {"CONNECT 14400/ARQ", 9600, 'c', 9600},   // not below the line's speed
      {"CONNECT", 9600, 'c', 9600},
      {"CONNECTED 1200", 9600, 'c', 9600},      // the text begins it; no number right after
      {"CONNECT 300", 9600, 'c', 300},
      {"CONNECT 240", 9600, 'c', 9600},         // 250 and below are not speeds
      {"BUSY", 9600, 'f', 9600},
      {"NO CARRIER", 9600, 'f', 9600},
      {"RING", 9600, 'i', 9600},
      {"OK", 9600, 'c', 9600},                  // an ignored "O?" of two characters
      {"CARRIER 1200", 9600, 'p', 1200},        // the number after a matched text
      {"BLACKLISTED", 9600, 'q', 9600},
      {"ODD", 9600, 'f', 9600},                 // an unknown class fails
      {"ERROR", 9600, 'f', 9600},               // no match
      {"", 9600, 'f', 9600},
      {"garbage CONNECT 1200", 9600, 'f', 1200},  // the connect word anywhere
  };
  for (const Row& row : rows) {
    uint32_t speed = row.speedBefore;
    EXPECT_EQ(classifyResponse(row.response, kProfile, "CONNECT", speed), row.cls) << row.response;
    EXPECT_EQ(speed, row.speedAfter) << row.response;
  }
  // Only the items the profile has are tried.
  uint32_t speed = 9600;
  EXPECT_EQ(classifyResponse("CONNECT", StringList(kProfile.begin(), kProfile.begin() + 9), "CONNECT", speed), 'f');
}

TEST(DialRules, NumbersAndOldDialTimes) {
  struct Row {
    const char* text;
    long decimal, octal;
    size_t end;
  } rows[] = {{"  2400/ARQ", 2400, 02400, 6}, {"+12", 12, 012, 3}, {"-7", -7, -7, 2}, {"x", 0, 0, 0}};
  for (const Row& row : rows) {
    long v = 1;
    EXPECT_EQ(parseDecimal(row.text, 0, v), row.end) << row.text;
    EXPECT_EQ(v, row.decimal) << row.text;
    parseOctal(row.text, 0, v);
    EXPECT_EQ(v, row.octal) << row.text;
  }
  long v = 0;
  EXPECT_EQ(parseOctal("789", 0, v), 1u);  // 8 is not an octal digit
  EXPECT_EQ(v, 7);

  uint8_t redial = 16, timeout = 16;
  EXPECT_TRUE(FixDialTimes(redial, timeout));
  EXPECT_EQ(redial, 8);
  EXPECT_EQ(timeout, 60);
  redial = 16, timeout = 30;
  EXPECT_FALSE(FixDialTimes(redial, timeout));
  EXPECT_EQ(redial, 16);
}

TEST(DialRules, NamesSortWithoutCaseButWithAccents) {
  // In order: case does not count, an accented letter follows its plain one.
  const std::vector<std::string> ordered = {"alpha", "Beta", "cote", "COT\x8E", "cotf", "Zulu", "zz"};
  for (size_t i = 0; i + 1 < ordered.size(); ++i) {
    EXPECT_LT(CompareEntryNames(ordered[i], ordered[i + 1]), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(CompareEntryNames(ordered[i + 1], ordered[i]), 0);
  }
  EXPECT_EQ(CompareEntryNames("HOME", "home"), 0);
  EXPECT_NE(CompareEntryNames("cote", "cot\x8E"), 0);           // accents count
  EXPECT_EQ(CompareEntryNames("\x8E", "\x83"), 0);               // and case does not, with accents too
  EXPECT_LT(CompareEntryNames("ab", "abc"), 0);
}

TEST(DialRules, RowTexts) {
  EXPECT_EQ(DataFormatText('N', '8', '5'), "N81.5");
  EXPECT_EQ(DataFormatText('E', '7', '1'), "E71");
  EXPECT_EQ(DataFormatText('O', '8', '2'), "O82");
  const std::time_t now = 1700000000;
  EXPECT_EQ(LastCallText(0, now), "-");
  const std::string eleven = LastCallText(MacDateFromUnix(now - 11 * 3600), now);
  const std::string later = LastCallText(MacDateFromUnix(now + 11 * 3600), now);
  const std::string thirteen = LastCallText(MacDateFromUnix(now - 13 * 3600), now);
  EXPECT_EQ(eleven.size(), 5u) << eleven;  // HH:MM
  EXPECT_EQ(later.size(), 5u) << later;
  EXPECT_EQ(thirteen.size(), 10u) << thirteen;  // the date
}

}  // namespace
}  // namespace terminal
