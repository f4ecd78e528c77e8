// The scroll-back model, fed directly and through the emulator.

#include <gtest/gtest.h>

#include "platform/files/FileIo.h"
#include "terminal/emulator/Terminal.h"
#include "terminal/scrollback/Scrollback.h"
#include "terminal/tests/TempDir.h"

namespace terminal::test {
namespace {

// Feeds lines to a scroll-back model and checks which are kept, how the view and the selection
// follow them, and what gets copied, saved or deleted. Lines count from 0, and a selection may run
// on past the kept lines into the screen rows, which take the next numbers. The view value equals
// the line count at the live end. Nearly all tests call the model directly; the last has the
// emulator deliver lines through its host. Padding to 160 columns makes short lines arrive with
// the trailing blanks that the model has to strip.
std::string Pad(std::string s) {
  s.resize(160, ' ');
  return s;
}

TEST(Scrollback, EmptyLinesAfterTwoAreNotKept) {
  Scrollback sb;
  // A lone "~" counts as an empty line. After "a" the two blank lines are kept, and the "~" and
  // the empty line behind them are dropped. "b" starts the count again, so the second "~" and one
  // empty line stay and the last one goes, which leaves six.
  for (const char* l : {"a", "", "   ", "~", "", "b", "~", "", ""}) sb.addScrollbackLine(Pad(l));
  ASSERT_EQ(sb.lineCount(), 6u);
  EXPECT_EQ(sb.Line(0), "a");
  EXPECT_EQ(sb.Line(1), "");
  EXPECT_EQ(sb.Line(2), "");
  EXPECT_EQ(sb.Line(3), "b");
  EXPECT_EQ(sb.Line(4), "~");
  EXPECT_EQ(sb.Line(5), "");
}

TEST(Scrollback, TrailingBlanksAndLineEndsDropped) {
  Scrollback sb;
  sb.addScrollbackLine("text\r\n   ");
  sb.addScrollbackLine("x\n");
  EXPECT_EQ(sb.Line(0), "text");
  EXPECT_EQ(sb.Line(1), "x");
  // Each kept line costs its text plus one CR: 4 + 1 for "text" and 1 + 1 for "x".
  EXPECT_EQ(sb.bytesUsed(), 7u);
}

TEST(Scrollback, ViewFollowsLiveEndOnlyWhenLive) {
  Scrollback sb;
  for (int i = 0; i < 10; ++i) sb.addScrollbackLine(std::to_string(i));
  EXPECT_EQ(sb.viewValue(), 10);
  EXPECT_FALSE(sb.scrolledBack());
  // With 6 rows showing, a page moves the view by 4, from 10 to 6, so neighbouring pages overlap.
  sb.scrollbarAction(Scrollback::BarPart::kPageUp, 6);
  EXPECT_EQ(sb.viewValue(), 6);
  sb.addScrollbackLine("new");
  EXPECT_EQ(sb.viewMax(), 11);
  EXPECT_EQ(sb.viewValue(), 6);
  EXPECT_TRUE(sb.scrolledBack());
  sb.scrollKey(Scrollback::Key::kUp, true, 6);
  EXPECT_EQ(sb.viewValue(), 0);
  // The view is already at the top, so the arrow must not take it below 0.
  sb.scrollbarAction(Scrollback::BarPart::kUpArrow, 6);
  EXPECT_EQ(sb.viewValue(), 0);
  sb.scrollToLive();
  EXPECT_FALSE(sb.scrolledBack());
}

TEST(Scrollback, TrimBoundedByLineSpeed) {
  Scrollback sb(20000);
  sb.setLineSpeed(2400);
  const std::string line(98, 'x');  // 100 bytes with its digit and CR
  for (int i = 0; i < 199; ++i) sb.addScrollbackLine(line + std::to_string(i % 10));
  const size_t before = sb.bytesUsed();
  ASSERT_EQ(before, 19900u);
  sb.setSelection(50, 0, 60, 5);
  sb.scrollView(100);
  const std::string last = "last" + std::string(96, 'y');
  sb.addScrollbackLine(last);
  // The new line needs 101 bytes, and 19900 + 101 is one byte over the cap of 20000. Dropping a
  // single line would do, but the trim takes 2400 bytes, the line speed set above, which is 24
  // whole lines. Hence the shift of 24 in the selection and the view below.
  const size_t removed = before + 101 - sb.bytesUsed();
  EXPECT_EQ(removed, 2400u);
  EXPECT_EQ(sb.Line(sb.lineCount() - 1), last);
  EXPECT_EQ(sb.selectionStart().line, 50 - 24);  // the selection follows the text
  EXPECT_EQ(sb.viewValue(), 100 - 24);           // and so does the view
  EXPECT_LE(sb.bytesUsed(), sb.cap());
}

TEST(Scrollback, SelectionAcrossKeptLinesAndScreen) {
  Scrollback sb;
  sb.addScrollbackLine("first line");
  sb.addScrollbackLine("second");
  const std::vector<std::string_view> screen = {"screen one   ", "screen two"};
  sb.setSelection(3, 6, 0, 6);  // ordered on store
  EXPECT_EQ(sb.selectionStart().line, 0);
  EXPECT_EQ(sb.scrollbackText(screen), "line\rsecond\rscreen one\rscreen");
  EXPECT_EQ(sb.lineCount(), 2u);  // the screen rows were removed again
  // Start and end are the same place, which counts as no selection.
  sb.setSelection(1, 2, 1, 2);
  EXPECT_FALSE(sb.hasSelection());
  EXPECT_EQ(Scrollback::WordAt("say hello there", 6), (std::pair<int, int>{4, 9}));
}

TEST(Scrollback, DoubleClickWordThenShiftClickExtends) {
  Scrollback sb;
  sb.addScrollbackLine("kept line");
  const std::vector<std::string_view> screen = {"login: guest   ", "password"};
  // Line 1 is the first screen row.
  sb.SelectWordAt(1, 9, screen[0]);
  EXPECT_EQ(sb.scrollbackText(screen), "guest");
  sb.ExtendSelectionTo(2, 4);  // after the word: extends from its start
  EXPECT_EQ(sb.scrollbackText(screen), "guest\rpass");
  sb.ExtendSelectionTo(0, 5);  // before it: extends from the far end
  EXPECT_EQ(sb.scrollbackText(screen), "line\rlogin: guest\rpass");
  sb.setSelection(-1, 0, 0, 0);
  sb.NoteClick(1, 0);
  sb.ExtendSelectionTo(1, 6);  // no selection: from the previous click
  EXPECT_EQ(sb.scrollbackText(screen), "login:");
}

TEST(Scrollback, SaveAndAppend) {
  TempDir dir;
  Scrollback sb;
  sb.addScrollbackLine("alpha");
  sb.addScrollbackLine("beta");
  sb.setSelection(0, 0, 1, 4);
  ASSERT_EQ(sb.saveSelectionAs(dir / "saved", {}), 0);
  std::vector<uint8_t> bytes;
  platform::ReadFileBytes(dir / "saved", bytes);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "alpha\rbeta");
  ASSERT_EQ(sb.appendSelectionTo(dir / "log", {}), 0);
  sb.setSelection(0, 0, 1, 0);  // ends in a CR already
  ASSERT_EQ(sb.appendSelectionTo(dir / "log", {}), 0);
  platform::ReadFileBytes(dir / "log", bytes);
  // In the log each block is followed by CRs until two stand in a row: "alpha\rbeta" gains two,
  // "alpha\r" gains one. The plain save above adds none.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "alpha\rbeta\r\ralpha\r\r");
  EXPECT_NE(sb.appendSelectionTo(dir / "no/such/folder", {}), 0);
}

TEST(Scrollback, SelectionOverTenMillionBytesRefused) {
  Scrollback sb(16u << 20);
  const std::string line(159, 'z');
  // 62600 lines of 159 characters and a CR make 10,016,000 bytes, just over the ten million
  // allowed for a selection. The 16 MB cap is larger than that, so no line is trimmed first.
  for (int i = 0; i < 62600; ++i) sb.addScrollbackLine(line);
  sb.setSelection(0, 0, 62599, 159);
  TempDir dir;
  EXPECT_EQ(sb.saveSelectionAs(dir / "big", {}), -34);
  EXPECT_FALSE(platform::FileExists(dir / "big"));
}

TEST(Scrollback, ClearAndDeleteSelected) {
  Scrollback sb;
  for (const char* l : {"one", "two", "three", "four"}) sb.addScrollbackLine(l);
  sb.setSelection(1, 0, 3, 0);
  sb.deleteSelectedLines();
  ASSERT_EQ(sb.lineCount(), 2u);
  EXPECT_EQ(sb.Line(1), "four");
  EXPECT_EQ(sb.viewValue(), 2);
  EXPECT_FALSE(sb.clearScrollback([] { return false; }));
  EXPECT_EQ(sb.lineCount(), 2u);
  EXPECT_TRUE(sb.clearScrollback([] { return true; }));
  EXPECT_EQ(sb.lineCount(), 0u);
  EXPECT_EQ(sb.kilobytes(), 0u);
}

// A kept line can hold a CR character (shown while controls were not
// interpreted); deleting other lines must leave it one line.
TEST(Scrollback, DeleteSelectedKeepsLinesHoldingCr) {
  // A selection to cut and the lines that must remain. The end column is exclusive, and an end
  // line of 9 lies past the four lines, so it means the end of the text.
  struct Cut {
    int startLine, startColumn, endLine, endColumn;
    std::vector<std::string> left;
  };
  const Cut cuts[] = {
      {1, 0, 2, 0, {"a\rb", "third", "x\ry"}},   // the whole line "second"
      {1, 3, 3, 1, {"a\rb", "sec\ry"}},          // from inside one line into another
      {2, 2, 9, 0, {"a\rb", "second", "th"}},    // to the end of the text
      {0, 0, 9, 0, {}},                           // everything
  };
  // In the second case the cut starts after "sec" and ends after the "x" of "x\ry", so what is
  // left of both lines joins into "sec\ry", still one line although it holds a CR.
  for (const auto& c : cuts) {
    Scrollback sb;
    for (const char* l : {"a\rb", "second", "third", "x\ry"}) sb.addScrollbackLine(l);
    sb.setSelection(c.startLine, c.startColumn, c.endLine, c.endColumn);
    sb.deleteSelectedLines();
    std::vector<std::string> left;
    for (size_t n = 0; n < sb.lineCount(); ++n) left.emplace_back(sb.Line(n));
    EXPECT_EQ(left, c.left) << c.startLine << "," << c.startColumn;
    EXPECT_EQ(sb.viewValue(), static_cast<int>(c.left.size()));
  }
}

TEST(Scrollback, CaptureLineSkipsLongBlankRuns) {
  Scrollback sb;
  std::string out;
  std::string all;
  for (const char* l : {"a  ", "", "", "", "b\r\n"}) {
    // A false return means that the line is to be skipped, so `out` is used only on true. Here the
    // third empty line in a row is skipped, and the others come back trimmed with one CR each.
    if (sb.captureLine(l, out)) all += out;
  }
  EXPECT_EQ(all, "a\r\r\rb\r");
}

// Lines leaving the emulator's screen arrive in the scroll-back.
struct ScrollbackHost : ITermHost {
  Scrollback sb;
  void SendToPort(std::string_view) override {}
  void QueueSend(std::string_view) override {}
  void Bell() override {}
  void KeepLine(std::string_view line) override { sb.addScrollbackLine(line); }
};

TEST(Scrollback, FedByTheEmulator) {
  ScrollbackHost host;
  Terminal t(host);
  t.Resize(3, 20);
  t.termWrite("l1\r\nl2\r\nl3\r\nl4\r\nl5");
  ASSERT_EQ(host.sb.lineCount(), 2u);
  EXPECT_EQ(host.sb.Line(0), "l1");
  EXPECT_EQ(host.sb.Line(1), "l2");
  t.termWrite("\x1b[2J");  // a cleared screen is kept too
  EXPECT_EQ(host.sb.Line(4), "l5");
}

}  // namespace
}  // namespace terminal::test
