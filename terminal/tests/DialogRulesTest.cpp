// The settings dialogs' OK rules over item values.

#include <gtest/gtest.h>

#include "terminal/session/DialogRules.h"

namespace terminal::test {
namespace {

// Control bytes are shown as a caret plus the byte with 0x40 added, so 13 becomes 77, 'M'. Byte
// 0x1E would give "^^", which already stands for a literal caret, so it is written "^~"; '~' is
// 0x7E, and AND 0x1F brings it back to 0x1E.
TEST(CaretText, BothWays) {
  struct Case {
    std::string bytes, text;
  };
  for (const Case& c : std::vector<Case>{
           {"ATZ\r", "ATZ^M"}, {"^", "^^"}, {"\x1e", "^~"}, {"\x1f", "^_"}, {std::string("\0", 1), "^@"}, {"\x1b[H", "^[[H"}, {"a^b", "a^^b"}}) {
    EXPECT_EQ(ToCaretText(c.bytes), c.text);
    EXPECT_EQ(FromCaretText(c.text), c.bytes);
  }
  EXPECT_EQ(FromCaretText("AT^"), "AT^");     // a final lone caret stays
  EXPECT_EQ(FromCaretText("^m"), "\r");       // lower case too: AND 0x1F
  // The text is cut at 255 characters, so a longer value does not survive the round trip.
  EXPECT_EQ(ToCaretText(std::string(300, 'x')).size(), 255u);
}

TEST(PacingRules, LimitsAndPrompt) {
  struct Case {
    std::string charDelay, lineDelay, prompt;
    int storedChar, storedLine;
    char storedPrompt;
  };
  // Character delays end up within 0 to 60 and line delays within 0 to 1000; empty or non-numeric
  // text is stored as 0. The prompt is decoded from caret form first and then only its first
  // character is kept, so "^M" gives a CR and "ab" gives 'a'.
  for (const Case& c : std::vector<Case>{
           {"90", "30", "^M", 60, 30, '\r'},
           {"-5", "2000", ">", 0, 1000, '>'},
           {"", "x", "", 0, 0, 0},
           {"12", "100", "ab", 12, 100, 'a'},
       }) {
    DialRec e;
    PacingOk({true, c.charDelay, c.lineDelay, c.prompt}, e);
    EXPECT_EQ(e.charDelay(), c.storedChar) << c.charDelay;
    EXPECT_EQ(e.lineDelay(), c.storedLine) << c.lineDelay;
    EXPECT_EQ(e.promptChar(), c.storedPrompt) << c.prompt;
    EXPECT_EQ(e.pacingFlags() & 1, 1);
  }
  DialRec e;
  e.set_charDelay(5);
  // The return value tells whether the entry changed, so putting back the values just read from it
  // must give false.
  EXPECT_FALSE(PacingOk(PacingFromEntry(e), e));  // nothing changed
}

TEST(ProtocolRules, KermitPacketStaysInTheShownRange) {
  for (const auto& [typed, stored] : std::vector<std::pair<std::string, int>>{
           {"94", 94}, {"10", 32}, {"0", 32}, {"9024", 9024}, {"30000", 9024}, {"-7", 32}, {"", 32}}) {
    DialRec e;
    // Starting from the entry's own values leaves the packet size as the only typed change.
    ProtocolValues v = ProtocolFromEntry(e);
    v.kermitPacket = typed;
    char send = 0, receive = 0;
    ProtocolOk(v, e, send, receive);
    EXPECT_EQ(e.kermitPacket(), stored) << typed;
  }
}

TEST(ProtocolRules, PopupsAndLetters) {
  DialRec e;
  e.set_sendProtocol('Y');
  e.set_receiveProtocol('G');
  // Bit 4 is read as block check 3 and bit 8 as the B Plus choice; bit 1 belongs to neither and
  // has to survive the save below.
  e.set_xferFlags(4 | 8 | 1);
  e.set_kermitPacket(20);  // shown as 94
  ProtocolValues v = ProtocolFromEntry(e);
  EXPECT_EQ(v.sendProtocol, 5);
  EXPECT_EQ(v.receiveProtocol, 4);
  EXPECT_EQ(v.blockCheck, 3);
  EXPECT_TRUE(v.bplusOnEnq);
  EXPECT_EQ(v.kermitPacket, "94");
  v.blockCheck = 2;
  v.bplusOnEnq = false;
  v.sendProtocol = 6;
  char send = 0, receive = 0;
  EXPECT_TRUE(ProtocolOk(v, e, send, receive));
  EXPECT_EQ(e.xferFlags(), 2 | 1);  // other bits kept
  EXPECT_EQ(send, 'Z');
  EXPECT_EQ(receive, 'G');
}

TEST(OtherRules, ZmodemWindowDialTimeoutFontSize) {
  // Zero and negative values give 0, small ones are raised to 256 and large ones cut to 16384. In
  // between the value is lowered to a step: 5000 becomes 4992, which is 39 * 128.
  for (const auto& [typed, stored] : std::vector<std::pair<long, int>>{
           {100, 256}, {5000, 4992}, {20000, 16384}, {-3, 0}, {0, 0}, {256, 256}, {16384, 16384}}) {
    EXPECT_EQ(ZmodemWindowValue(typed), stored) << typed;
  }
  EXPECT_EQ(DialTimeoutValue(10), 15);
  EXPECT_EQ(DialTimeoutValue(300), 255);
  EXPECT_EQ(DialTimeoutValue(45), 45);
  EXPECT_FALSE(FontSizeAccepted(60));
  EXPECT_FALSE(FontSizeAccepted(4));
  EXPECT_TRUE(FontSizeAccepted(5));
  EXPECT_TRUE(FontSizeAccepted(48));
}

TEST(PrintMargins, UnitsAndText) {
  bool ok = false;
  EXPECT_EQ(MarginFromText("1", false, ok), 1152);
  EXPECT_TRUE(ok);
  EXPECT_EQ(MarginFromText("0.5", false, ok), 576);
  // An inch is 1152 units, so 10 mm is 10 / 25.4 * 1152 = 453.5, rounded to 454. MarginToText must
  // round as well to show 454 as "10" again.
  EXPECT_EQ(MarginFromText("10", true, ok), 454);  // 10 mm
  MarginFromText("1,5", false, ok);
  EXPECT_FALSE(ok);
  MarginFromText("", false, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(MarginToText(1152, false), "1");
  EXPECT_EQ(MarginToText(576, false), "0.5");
  EXPECT_EQ(MarginToText(454, true), "10");
}

}  // namespace
}  // namespace terminal::test
