// Japanese rows laid out for drawing: a single-byte character is two cells
// (0, c) and one half-width column; a Shift-JIS character two cells and two
// columns.

#include <gtest/gtest.h>

#include "terminal/emulator/Terminal.h"
#include "terminal/session/TwoByteLayout.h"

namespace terminal::test {
namespace {

TEST(TwoByteLayout, RowsOfPairs) {
  // 'a', hiragana A (82 A0), half-width katakana A (B1), then blanks.
  const std::string row = std::string("\0a", 2) + "\x82\xA0" + std::string("\0\xB1", 2) + "    ";
  const auto g = LayoutTwoByteRow(row, static_cast<int>(row.size()));
  ASSERT_EQ(g.size(), 5u);
  EXPECT_EQ(g[0].glyph, U'a');
  EXPECT_EQ(g[0].width, 1);
  EXPECT_EQ(g[1].glyph, U'\u3042');
  EXPECT_EQ(g[1].column, 1);
  EXPECT_EQ(g[1].width, 2);
  EXPECT_EQ(g[2].glyph, U'\uFF71');
  EXPECT_EQ(g[2].column, 3);
  EXPECT_EQ(g[3].glyph, U' ');
  EXPECT_EQ(g[4].column, 5);
  EXPECT_EQ(TwoByteColumnOfCell(row, static_cast<int>(row.size()), 4), 3);
  EXPECT_EQ(TwoByteColumnOfCell(row, static_cast<int>(row.size()), 6), 4);
  // A kept line has no 0 bytes.
  const auto k = LayoutShiftJisText("a\x82\xA0" "b");
  ASSERT_EQ(k.size(), 3u);
  EXPECT_EQ(k[1].width, 2);
  EXPECT_EQ(k[2].column, 3);
}

struct NullHost : ITermHost {
  void SendToPort(std::string_view) override {}
  void QueueSend(std::string_view) override {}
  void Bell() override {}
  void KeepLine(std::string_view) override {}
};

TEST(TwoByteLayout, SingleByteTextWrapsAfterTheHalfWidthColumns) {
  // 80 half-width columns are 160 cells: 80 single-byte characters fit a row.
  NullHost host;
  TermConfig config;
  config.twoByte = true;
  Terminal t(host, config);
  t.Resize(24, 160);
  t.termWrite(std::string(85, 'x'));
  const std::string_view row0 = t.screen().RowText(0);
  const auto g0 = LayoutTwoByteRow(row0, 160);
  int xs = 0;
  for (const auto& g : g0) xs += g.glyph == U'x';
  EXPECT_EQ(xs, 80);
  EXPECT_EQ(t.row(), 1);
  EXPECT_EQ(t.column(), 10);  // five characters of two cells
}

}  // namespace
}  // namespace terminal::test
