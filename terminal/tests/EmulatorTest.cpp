// Table tests of the emulator: each case feeds bytes to a fresh terminal and
// checks the screen, the cursor and the answers; every case is also fed split
// at every byte and must give the same outcome.

#include <gtest/gtest.h>

#include <functional>

#include "terminal/tests/EmulatorTestSupport.h"

namespace terminal::test {
namespace {

// One row of the table. The members with defaults can be left out at the end of a row, which then
// expects nothing sent or queued and runs with the default configuration. Bells and kept lines
// have no member here, so a case that cares about them looks at the host in check.
struct Case {
  const char* name;
  std::string input;
  std::string screen;  // expected Dump() of a 4 x 10 screen (rows, '\n' after each)
  int column, row;
  std::string sent = {};
  std::string queued = {};
  std::function<void(TermConfig&)> setup = nullptr;
  std::function<void(const Terminal&, const RecordingHost&)> check = nullptr;
};

// Missing rows at the bottom are filled with bare newlines up to four, so a case lists only the
// rows down to its last text. Trailing blanks are left out because Dump() does not show them. The
// rows are C strings, so a screen holding a zero byte has to be built with an explicit length
// instead.
std::string Rows(std::initializer_list<const char*> rows) {
  std::string s;
  for (const char* r : rows) s.append(r).push_back('\n');
  for (size_t n = rows.size(); n < 4; ++n) s.push_back('\n');
  return s;
}

const std::string kEsc = "\x1b";

// Columns and rows are counted from 0 here but from 1 in the sequences: CSI 2;5H followed by X
// puts X in column 4 of row 1 and leaves the cursor at column 5. Column 10 is a legal result on
// this ten-column screen; it means the last cell was just written and the wrap waits for the next
// character.
std::vector<Case> Cases() {
  // Some literals are split in two, such as "\x0e" "a", because a hex escape swallows every hex
  // digit that follows it. By default a lone CR also starts a new line, and an LF right after it
  // adds no second one; termFlags 2 makes CR return only. At most ten parameters are held and
  // further ones overwrite the tenth, so in 0;...;0;4 with eleven values the 4 still takes effect.
  return {
      {"CrLfOneNewLine", "AB\r\nC", Rows({"AB", "C"}), 1, 1},
      {"CrAloneNewLineNextByteKept", "AB\rCD", Rows({"AB", "CD"}), 2, 1},
      {"LfPlain", "AB\nC", Rows({"AB", "  C"}), 3, 1},
      {"CrOnlyReturnsWithFlag", "AB\rC\nD", Rows({"CB", " D"}), 2, 1, "", "",
       [](TermConfig& c) { c.termFlags = 2; }},
      {"CupRowColumn", "\x1b[2;5HX", Rows({"", "    X"}), 5, 1},
      {"CupDefaultsHome", "\x1b[3;3H\x1b[HA\x1b[3;3H\x1b[0;0HB", Rows({"B"}), 1, 0},
      {"CupClamped", "\x1b[99;99HZ", Rows({"", "", "", "         Z"}), 10, 3},
      {"BelInsideSequence", "\x1b[3\a;5HX", Rows({"", "", "    X"}), 5, 2, "", "", nullptr,
       [](const Terminal&, const RecordingHost& h) { EXPECT_EQ(h.bells, 1); }},
      {"EleventhParameterOverwritesTenth", "\x1b[0;0;0;0;0;0;0;0;0;0;4m", Rows({}), 0, 0, "", "",
       nullptr, [](const Terminal& t, const RecordingHost&) { EXPECT_EQ(t.face(), 4); }},
      {"TenthParameterOverwritten", "\x1b[0;0;0;0;0;0;0;0;0;4;0m", Rows({}), 0, 0, "", "",
       nullptr, [](const Terminal& t, const RecordingHost&) { EXPECT_EQ(t.face(), 0); }},
      {"SpecialGraphics", "\x1b(0q\x1b(Bq", Rows({"\xf1q"}), 2, 0},
      {"ShiftOutToG1", "\x1b)0a\x0e" "a\x0f" "a", Rows({"a\xe1" "a"}), 3, 0},
      {"JisToShiftJis", "\x1b$B\x30\x21\x1b(BA", std::string("\x88\x9f\0A\n\n\n\n", 8), 4, 0, "", "",
       [](TermConfig& c) { c.twoByte = true; },
       [](const Terminal& t, const RecordingHost&) {
         // The pair 30 21 becomes 88 9F in the first two cells, a zero byte follows in the third
         // and A lands in the fourth, which is why the cursor ends at column 4. The length is
         // given because the zero byte would otherwise end the literal early.
         EXPECT_EQ(t.termLineText(0).substr(0, 4), std::string("\x88\x9f\0A", 4));
       }},
      {"Jis0212Replaced", "\x1b$(D\x30\x21", Rows({"\x81\xac"}), 2, 0, "", "",
       [](TermConfig& c) { c.twoByte = true; }},
      {"ShiftJisPassesThrough", "\x88\x9f", Rows({"\x88\x9f"}), 2, 0, "", "",
       [](TermConfig& c) { c.twoByte = true; }},
      {"DeleteCharsNearLineEnd", "ABCDEFGHIJ\x1b[8`\x1b[5P", Rows({"ABCDEFGJ"}), 7, 0},
      {"HpaColumn", "ABCDEFGHIJ\x1b[3`X", Rows({"ABXDEFGHIJ"}), 3, 0},
      {"DeleteCharsDefaultOne", "ABCDE\x1b[2`\x1b[P", Rows({"ACDE"}), 1, 0},
      {"InsertBlanks", "ABCDEFGHIJ\x1b[2`\x1b[3@", Rows({"A   BCDEFG"}), 1, 0},
      {"InsertMode", "ABC\x1b[4h\x1b[1`X\x1b[4lY", Rows({"XYBC"}), 2, 0},
      {"AutowrapOn", "0123456789AB", Rows({"0123456789", "AB"}), 2, 1},
      {"AutowrapOff", "\x1b[?7l" "0123456789AB", Rows({"012345678B"}), 10, 0},
      {"CursorMovesClamp", "\x1b[2;2H\x1b[5A\x1b[9D\x1b[0CX\x1b[9BY", Rows({" X", "", "", "  Y"}), 3, 3},
      {"CursorForwardFromLastColumn", "0123456789\x1b[2DX", Rows({"0123456X89"}), 8, 0},
      {"TabStops", "\tA\r\n\x1b[4`X\x1bH\x1b[1`\tB\x1b[3g\x1b[1`\tC",
       Rows({"        A", "   XB    C"}), 10, 1},
      {"TabClearAtCursor", "\x1b[9`\x1b[g\x1b[1`\tX", Rows({"         X"}), 10, 0},
      {"EraseLineRight", "ABCDEFGHIJ\x1b[4`\x1b[K", Rows({"ABC"}), 3, 0},
      {"EraseLineLeft", "ABCDEFGHIJ\x1b[4`\x1b[1K", Rows({"    EFGHIJ"}), 3, 0},
      {"EraseLineWhole", "ABCDEFGHIJ\x1b[4`\x1b[2K", Rows({}), 3, 0},
      {"EraseDisplayBelow", "A\r\nB\r\nC\r\nD\x1b[2;1H\x1b[J", Rows({"A"}), 0, 1, "", "", nullptr,
       [](const Terminal&, const RecordingHost& h) {
         // Lines erased from the cursor row down are handed to the host from top to bottom before
         // they are lost; A stands above the cursor and is not among them.
         EXPECT_EQ(h.kept, (std::vector<std::string>{"B", "C", "D"}));
       }},
      {"EraseDisplayAbove", "A\r\nB\r\nCDE\x1b[2D\x1b[1J", Rows({"", "", "  E"}), 1, 2},
      {"EraseDisplayAll", "A\r\nB\x1b[2J", Rows({}), 1, 1},
      {"FormFeedVt100IsLineFeed", "A\fB", Rows({"A", " B"}), 2, 1},
      {"AnsiFormFeedClears", "A\r\nB\fC", Rows({"C"}), 1, 0, "", "",
       [](TermConfig& c) { c.textMode = 1; }},
      {"AnsiEnqIsGlyph", "\x05", Rows({"\x05"}), 1, 0, "", "",
       [](TermConfig& c) {
         // In this mode ENQ is drawn and not answered. The answer text is set all the same, so
         // that the empty sent string proves it was held back.
         c.textMode = 1;
         c.answerBack = "hello";
       }},
      {"EnqAnswerBack", "\x05", Rows({}), 0, 0, "hello", "",
       [](TermConfig& c) { c.answerBack = "hello"; }},
      {"DeviceAttributes", "\x1b[c\x1b[0c\x1b[?c\x1b[1c", Rows({}), 0, 0, "\x1b[?1;0c\x1b[?1;0c"},
      {"IdentifyEscZ", "\x1bZ\x1b[1m\x1bZ", Rows({}), 0, 0, "\x1b[?1;0c"},
      {"PositionReport", "\x1b[3;7H\x1b[6n", Rows({}), 6, 2, "\x1b[3;7R"},
      {"StatusReportQueued", "\x1b[5n", Rows({}), 0, 0, "", "\x1b[0n"},
      {"BPlusIdentification", "\x1bI", Rows({}), 0, 0, "ABC198\r", "",
       [](TermConfig& c) {
         // Bit 8 enables the answer to ESC I; the next case has the same text without the bit and
         // gets no answer. The number after the text equals the sum of its bytes, 65 + 66 + 67 =
         // 198.
         c.xferFlags = 8;
         c.identText = "ABC";
       }},
      {"BPlusIdentificationOff", "\x1bI", Rows({}), 0, 0, "", "",
       [](TermConfig& c) { c.identText = "ABC"; }},
      {"ScrollKeepsTopLine", "1\r\n2\r\n3\r\n4\r\n5", Rows({"2", "3", "4", "5"}), 1, 3, "", "",
       nullptr,
       [](const Terminal&, const RecordingHost& h) { EXPECT_EQ(h.kept, std::vector<std::string>{"1"}); }},
      {"KeepNoLines", "1\r\n2\r\n3\r\n4\r\n5", Rows({"2", "3", "4", "5"}), 1, 3, "", "",
       [](TermConfig& c) { c.lineOptions = 1; },
       [](const Terminal&, const RecordingHost& h) { EXPECT_TRUE(h.kept.empty()); }},
      {"ScrollRegion", "1\r\n2\r\n3\r\n4\x1b[2;3r\x1b[3;1H\n\nX", Rows({"1", "", "X", "4"}), 1, 2},
      {"ReverseIndexAtRegionTop", "1\r\n2\r\n3\r\n4\x1b[2;3r\x1b[2;1H\x1bMX", Rows({"1", "X", "2", "4"}), 1, 1},
      {"OriginMode", "\x1b[2;3r\x1b[?6h\x1b[1;1HA\x1b[9;1HB", Rows({"", "A", "B"}), 1, 2},
      {"InsertLines", "1\r\n2\r\n3\r\n4\x1b[2;1H\x1b[2L", Rows({"1", "", "", "2"}), 0, 1},
      {"DeleteLines", "1\r\n2\r\n3\r\n4\x1b[2;1H\x1b[2M", Rows({"1", "4"}), 0, 1},
      {"Decaln", "\x1b#8", Rows({"EEEEEEEEEE", "EEEEEEEEEE", "EEEEEEEEEE", "EEEEEEEEEE"}), 0, 0},
      {"SaveRestoreCursor", "\x1b[2;3H\x1b" "7\x1b[4;4H\x1b" "8X\x1b[1;1H\x1b[s\x1b[3;3H\x1b[uY",
       Rows({"Y", "  X"}), 1, 0},
      {"BangAbandons", "\x1b[5!AB", Rows({"AB"}), 2, 0},
      {"StripBit7", "\xc1", Rows({"A"}), 1, 0, "", "", [](TermConfig& c) { c.termFlags = 1; }},
      {"BackspaceErases", "AB\b", Rows({"A"}), 1, 0, "", "", [](TermConfig& c) { c.termFlags = 16; }},
      {"BackspaceKeeps", "AB\b", Rows({"AB"}), 1, 0},
      {"DelDropped", "A\x7f" "B", Rows({"AB"}), 2, 0},
      {"NewlineMode", "\x1b[20hAB\nC", Rows({"AB", "C"}), 1, 1},
      {"MediaCopyClears", "AB\x1b[5i", Rows({}), 0, 0},
      {"CursorStyle", "\x1b[1v\x1b[3v", Rows({}), 0, 0, "", "", nullptr,
       [](const Terminal& t, const RecordingHost&) {
         // The two sequences add up: the second must not undo what the first one set.
         EXPECT_TRUE(t.cursorHidden());
         EXPECT_TRUE(t.cursorBlock());
       }},
      {"ModesSet", "\x1b[?1h\x1b=", Rows({}), 0, 0, "", "", nullptr,
       [](const Terminal& t, const RecordingHost&) {
         EXPECT_TRUE(t.cursorKeyMode());
         EXPECT_TRUE(t.applicationKeypad());
       }},
      {"SgrColours", "\x1b[1;4;7;31;42m", Rows({}), 0, 0, "", "", nullptr,
       [](const Terminal& t, const RecordingHost&) {
         // The face is a sum of style bits, 1 for bold and 4 for underline. Reverse is kept apart
         // from it, and the colours are the parameters less 30 and less 40.
         EXPECT_EQ(t.face(), 5);
         EXPECT_TRUE(t.reverse());
         EXPECT_EQ(t.foreColour(), 1);
         EXPECT_EQ(t.backColour(), 2);
         EXPECT_EQ(t.bright(), 8);
       }},
  };
}

// Builds everything anew for each run, so no parser state or host record leaks from one split to
// the next. The check runs here too and therefore has to hold for every way of cutting the input,
// not just for the whole one.
Outcome Feed(const Case& c, const std::vector<std::string_view>& pieces) {
  RecordingHost host;
  TermConfig config;
  // Must come before the terminal is built, since the constructor takes the configuration.
  if (c.setup) c.setup(config);
  Terminal t(host, config);
  t.Resize(4, 10);
  for (auto p : pieces) t.termWrite(p);
  if (c.check) c.check(t, host);
  return Capture(t, host);
}

class EmulatorTable : public ::testing::TestWithParam<Case> {};

// Compares with the values written in the table. The split test only compares runs with each
// other, so this is the test that ties the result to the expected screen.
TEST_P(EmulatorTable, WholeInput) {
  const Case& c = GetParam();
  const Outcome o = Feed(c, {c.input});
  EXPECT_EQ(o.screen, c.screen);
  EXPECT_EQ(o.column, c.column);
  EXPECT_EQ(o.row, c.row);
  EXPECT_EQ(o.sent, c.sent);
  EXPECT_EQ(o.queued, c.queued);
}

// A sequence can arrive in several reads, so the parser has to carry its state from one termWrite
// to the next.
TEST_P(EmulatorTable, SplitAtEveryByte) {
  const Case& c = GetParam();
  const std::string_view in = c.input;
  const Outcome whole = Feed(c, {in});
  // Both ends are included: at 0 and at the full size one piece is empty, so an empty write must
  // change nothing.
  for (size_t k = 0; k <= in.size(); ++k) {
    EXPECT_EQ(Feed(c, {in.substr(0, k), in.substr(k)}), whole) << "split at " << k;
  }
  // Two pieces cut a sequence only once; this run stops after each byte, so CSI 2;5H and its X
  // arrive in seven writes.
  std::vector<std::string_view> bytes;
  for (size_t k = 0; k < in.size(); ++k) bytes.push_back(in.substr(k, 1));
  EXPECT_EQ(Feed(c, bytes), whole) << "byte by byte";
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, EmulatorTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// One row of boundary values, run through every parameterised function.
const uint64_t kBoundary[] = {0,     1,     2,     1000,  9999,       10000,      16383, 16384,
                              32767, 32768, 65535, 65536, 4294967295, 4294967296, 99999999999999999};

TEST(EmulatorBoundary, ParametersClampToScreen) {
  for (const uint64_t v : kBoundary) {
    // The value travels as decimal digits, which lets the largest ones exceed 32 bits and reach
    // the parser's own limit on numbers.
    const std::string n = std::to_string(v);
    // The forms that start with a semicolon put the value into the second parameter and leave the
    // first one empty.
    for (const char* form : {"H", ";H", "A", "B", "C", "D", "@", "P", "L", "M", "`", "r", ";r",
                             "J", "K", "g", "m", "n", "h", "l", "v", "c"}) {
      RecordingHost host;
      Terminal t(host);
      // Starts at row 11, column 39, away from all edges, so that a move in each direction has
      // room before it is clamped.
      t.termWrite("ABCDEFGH\r\n\x1b[12;40H");
      t.termWrite("\x1b[" + n + form);
      EXPECT_GE(t.column(), 0);
      // Strictly below 80: nothing is printed after the sequence, so the cursor cannot be waiting
      // past the last column.
      EXPECT_LT(t.column(), 80) << n << form;
      EXPECT_GE(t.row(), 0);
      EXPECT_LT(t.row(), 24) << n << form;
      EXPECT_LE(t.regionBottom(), 23);
      EXPECT_LE(t.regionTop(), t.regionBottom());
    }
    RecordingHost host;
    Terminal t(host);
    t.termWrite("\x1b[" + n + ";" + n + "H");
    // A parameter of 0 counts as 1, so both lead to row 0, while 1000 gives min(1000, 24) - 1 =
    // 23. The limit is applied in 64 bits before the cast; casting 4294967296 first would lose its
    // value.
    const int expectRow = v == 0 ? 0 : static_cast<int>(std::min<uint64_t>(v, 24) - 1);
    const int expectCol = v == 0 ? 0 : static_cast<int>(std::min<uint64_t>(v, 80) - 1);
    EXPECT_EQ(t.row(), expectRow) << v;
    EXPECT_EQ(t.column(), expectCol) << v;
  }
}

TEST(Emulator, FindOnScreenLooksAtLineAbove) {
  RecordingHost host;
  Terminal t(host);
  // Leaves the cursor in row 1 at column 2, with the prompt one row above it.
  t.termWrite("login:\r\nab");
  EXPECT_TRUE(t.termFindOnScreen("ab"));
  EXPECT_TRUE(t.termFindOnScreen("login"));  // column 2 < 6: the line above counts
  t.termWrite("cdefgh");
  EXPECT_FALSE(t.termFindOnScreen("login"));  // column 8, text shorter: not above
  EXPECT_FALSE(t.termFindOnScreen("absent"));
}

TEST(Emulator, InterpretControlsOffShowsControls) {
  RecordingHost host;
  Terminal t(host);
  t.setInterpretControls(false);
  t.termWrite("\x1b[1mA\nB");
  // The line feed is stored as a visible cell and still ends the line, so the first six cells are
  // ESC, [, 1, m, A and LF, and B starts the next row.
  EXPECT_EQ(t.termLineText(0).substr(0, 6), "\x1b[1mA\n");
  EXPECT_EQ(t.termLineText(1).substr(0, 1), "B");
}

TEST(Emulator, ResetRestoresDefaults) {
  RecordingHost host;
  Terminal t(host);
  // Changes each piece of state that is checked below, so that a reset which forgets one of them
  // fails.
  t.termWrite("\x1b[?6h\x1b[4h\x1b(0\x1b[5;10rXYZ");
  t.termReset();
  EXPECT_FALSE(t.originMode());
  EXPECT_FALSE(t.insertMode());
  EXPECT_EQ(t.currentSet(), 'U');
  EXPECT_EQ(t.regionTop(), 0);
  EXPECT_EQ(t.regionBottom(), 23);
  EXPECT_EQ(t.screen().Dump(), std::string(24, '\n'));
  // The input holds no BEL, so the single bell comes from the reset itself.
  EXPECT_EQ(host.bells, 1);
}

}  // namespace
}  // namespace terminal::test

namespace terminal::test {
namespace {

TEST(Emulator, PacedSenderWaitEndsOnItsCharacter) {
  RecordingHost host;
  Terminal t(host);
  // The sender waits for one character of the incoming stream; -1 means that it waits for nothing.
  // Other characters leave the wait as it is.
  t.pacedWait().awaited = 'x';
  t.termWrite("abc");
  EXPECT_EQ(t.pacedWait().awaited, 'x');
  t.termWrite("x");
  EXPECT_EQ(t.pacedWait().awaited, -1);
  // A CR awaited: then the prompt character.
  t.pacedWait().awaited = 13;
  // With a prompt set, the awaited CR does not end the wait but turns it into a wait for the
  // prompt; the LF that follows must not disturb it.
  t.pacedWait().prompt = '>';
  t.termWrite("\r\n");
  EXPECT_EQ(t.pacedWait().awaited, '>');
  t.termWrite("> ");
  EXPECT_EQ(t.pacedWait().awaited, -1);
  t.pacedWait().echoCount = 2;
  // A cursor move counts as one echo, taking the count from 2 to 1.
  t.termMoveTo(3, 3);
  EXPECT_EQ(t.pacedWait().echoCount, 1);
}

}  // namespace
}  // namespace terminal::test
