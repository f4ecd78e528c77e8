// The page loop on a recording canvas: where the header and each line go,
// the selection's columns, page breaks, the page cap, the last page
// setting, the margins that leave no room and the printing system's error.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "terminal/printing/PrintJob.h"
#include "terminal/scrollback/Scrollback.h"

namespace terminal::test {
namespace {

// Ascent 8, descent 2, leading 2: a line is 12 points high.
PrintFontMetrics Fixed(int, bool) { return {8, 2, 2}; }

// A US letter page whose printable area starts 18 points in.
const PrintRect kPaper{-18, -18, 774, 594};
const PrintRect kPage{0, 0, 756, 576};

PrintSettings Margins(int top, int left, int bottom, bool noHeader = false) {
  PrintSettings s;
  s.margins[0] = static_cast<uint16_t>(top * 16);
  s.margins[1] = static_cast<uint16_t>(left * 16);
  s.margins[2] = static_cast<uint16_t>(bottom * 16);
  s.margins[3] = 16 * 1000;  // not used
  s.noHeader = noHeader;
  return s;
}

PrintSelection Lines(int n, int endColumn = 1000) {
  PrintSelection s;
  for (int i = 0; i < n; ++i) s.lines.push_back("line " + std::to_string(i + 1));
  s.endColumn = endColumn;
  return s;
}

std::vector<std::string> Texts(const std::vector<RecordingCanvas::Op>& page) {
  std::vector<std::string> out;
  for (const auto& op : page)
    if (!op.font) out.push_back(op.text);
  return out;
}

TEST(PrintJobTest, HeaderInBoldThenLinesBelowIt) {
  PrintJob job(Lines(3), Margins(36, 36, 36), "Entry  -  date");
  RecordingCanvas canvas(Fixed);
  ASSERT_EQ(job.printDocument(canvas, kPaper, kPage), 0);
  ASSERT_EQ(canvas.pages.size(), 1u);
  EXPECT_EQ(canvas.documents, 1);
  EXPECT_EQ(canvas.documentsEnded, 1);
  const auto& ops = canvas.pages[0];
  // Left and top: paper + margin (18), not less than the page's 0.
  ASSERT_GE(ops.size(), 8u);
  EXPECT_TRUE(ops[0].font && !ops[0].bold && ops[0].size == 10);
  EXPECT_TRUE(ops[1].font && ops[1].bold);
  EXPECT_EQ(ops[2].text, "Entry  -  date");
  EXPECT_EQ(ops[2].x, 18);
  EXPECT_EQ(ops[2].y, 18 + 8);
  EXPECT_EQ(ops[3].text, "Page 1");
  EXPECT_EQ(ops[3].x, 18 + 360);
  EXPECT_TRUE(ops[4].font && !ops[4].bold);
  // Two lines down from the header.
  EXPECT_EQ(ops[5].text, "line 1");
  EXPECT_EQ(ops[5].y, 26 + 24);
  EXPECT_EQ(ops[6].y, 26 + 36);
  EXPECT_EQ(Texts(ops), (std::vector<std::string>{"Entry  -  date", "Page 1", "line 1", "line 2", "line 3"}));
}

TEST(PrintJobTest, NoHeaderStartsAtTheTopMargin) {
  PrintJob job(Lines(2), Margins(72, 36, 36, true), "Entry");
  RecordingCanvas canvas(Fixed);
  ASSERT_EQ(job.printDocument(canvas, kPaper, kPage), 0);
  ASSERT_EQ(canvas.pages.size(), 1u);
  EXPECT_EQ(Texts(canvas.pages[0]), (std::vector<std::string>{"line 1", "line 2"}));
  for (const auto& op : canvas.pages[0]) EXPECT_FALSE(op.font && op.bold);
  EXPECT_EQ(canvas.pages[0][1].y, -18 + 72 + 8);
}

TEST(PrintJobTest, SelectionColumnsAndTheColumnZeroRule) {
  struct Case {
    std::vector<std::string> lines;
    int start, end;
    std::vector<std::string> printed;
  };
  const Case cases[] = {
      {{"abcdef"}, 2, 4, {"cd"}},
      {{"abcdef", "ghijkl"}, 3, 2, {"def", "gh"}},
      // A last line whose end column is 0 is not printed.
      {{"abcdef", "ghijkl"}, 1, 0, {"bcdef"}},
      {{"abcdef", "ghijkl", "mnop"}, 0, 0, {"abcdef", "ghijkl"}},
      // A final CR is left out; columns past the end stop at it.
      {{"ab\r", "cd\r"}, 9, 99, {"", "cd"}},
      {{"only"}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    PrintSelection s;
    s.lines = c.lines;
    s.startColumn = c.start;
    s.endColumn = c.end;
    PrintJob job(s, Margins(36, 36, 36, true), "");
    RecordingCanvas canvas(Fixed);
    ASSERT_EQ(job.printDocument(canvas, kPaper, kPage), 0);
    const std::vector<std::string> printed = canvas.pages.empty() ? std::vector<std::string>{} : Texts(canvas.pages[0]);
    EXPECT_EQ(printed, c.printed) << c.lines[0] << " " << c.start << "-" << c.end;
    if (c.printed.empty()) {
      EXPECT_TRUE(canvas.pages.empty());
    }
  }
}

TEST(PrintJobTest, PagesBreakWhereTheNextLineWouldPassTheBottom) {
  // Top 18, bottom limit 774 - 36 = 738 (under the page's 756): header at
  // 26, lines from 50 every 12 while baseline + 2 <= 738: 58 lines a page.
  PrintJob job(Lines(130), Margins(36, 36, 36), "E");
  RecordingCanvas canvas(Fixed);
  ASSERT_EQ(job.printDocument(canvas, kPaper, kPage), 0);
  ASSERT_EQ(canvas.pages.size(), 3u);
  EXPECT_EQ(job.pageCount(), 3);
  EXPECT_EQ(Texts(canvas.pages[0]).size(), 2u + 58u);
  EXPECT_EQ(Texts(canvas.pages[1])[1], "Page 2");
  EXPECT_EQ(Texts(canvas.pages[1])[2], "line 59");
  EXPECT_EQ(Texts(canvas.pages[2]).back(), "line 130");
  EXPECT_EQ(Texts(canvas.pages[2]).size(), 2u + 130u - 116u);
  for (const auto& page : canvas.pages) {
    for (const auto& op : page) {
      if (!op.font) {
        EXPECT_LE(op.y + 2, 738);
      }
    }
  }
}

TEST(PrintJobTest, NeverBeyondPage999OrTheLastPageSetting) {
  PrintJob job(Lines(20000), Margins(0, 0, 0), "E");
  RecordingCanvas canvas(Fixed);
  // One line a page: the header at 8, one line at 32; the next would end at 46.
  const PrintRect page{0, 0, 45, 576};
  ASSERT_EQ(job.printDocument(canvas, page, page), 0);
  EXPECT_EQ(canvas.pages.size(), 999u);
  EXPECT_EQ(Texts(canvas.pages.back()), (std::vector<std::string>{"E", "Page 999", "line 999"}));

  PrintSettings two = Margins(36, 36, 36);
  two.lastPage = 2;
  PrintJob short_(Lines(500), two, "E");
  RecordingCanvas c2(Fixed);
  ASSERT_EQ(short_.printDocument(c2, kPaper, kPage), 0);
  EXPECT_EQ(c2.pages.size(), 2u);
}

TEST(PrintJobTest, MarginsWithoutRoomForOneLineAreAnError) {
  struct Case {
    PrintSettings settings;
    PrintRect paper, page;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {Margins(400, 36, 400), kPaper, kPage},
      // The header fits, its two lines and one text line do not.
      {Margins(36, 36, 774 - 18 - 8 - 24 - 2 + 1), kPaper, kPage},
      {Margins(0, 0, 0, true), {nan, nan, nan, nan}, {0, 0, 5, 100}},
  };
  for (const Case& c : cases) {
    PrintJob job(Lines(5), c.settings, "E");
    RecordingCanvas canvas(Fixed);
    EXPECT_EQ(job.printDocument(canvas, c.paper, c.page), kPrintNoRoomErr);
    EXPECT_TRUE(canvas.pages.empty());
    EXPECT_EQ(canvas.documents, 0);
  }
  // Exactly one line of room prints.
  PrintJob fits(Lines(1), Margins(36, 36, 774 - 18 - 8 - 24 - 2), "E");
  RecordingCanvas canvas(Fixed);
  EXPECT_EQ(fits.printDocument(canvas, kPaper, kPage), 0);
  EXPECT_EQ(canvas.pages.size(), 1u);
}

TEST(PrintJobTest, TheSystemsErrorEndsTheJob) {
  PrintJob job(Lines(5), Margins(36, 36, 36), "E");
  RecordingCanvas canvas(Fixed);
  canvas.error = -128;
  EXPECT_EQ(job.printDocument(canvas, kPaper, kPage), -128);
  EXPECT_TRUE(canvas.pages.empty());
  EXPECT_EQ(canvas.documentsEnded, 1);
}

TEST(PrintJobTest, SelectionOverKeptLinesAndScreenRows) {
  Scrollback back;
  back.addScrollbackLine("kept one");
  back.addScrollbackLine("kept two");
  const std::vector<std::string_view> rows = {"screen one   ", "screen two", ""};
  back.setSelection(1, 5, 3, 6);
  PrintSelection s = SelectedLines(back, rows);
  EXPECT_EQ(s.lines, (std::vector<std::string>{"kept two", "screen one", "screen two"}));
  EXPECT_EQ(s.startColumn, 5);
  EXPECT_EQ(s.endColumn, 6);
  back.setSelection(-1, 0, -1, 0);
  EXPECT_TRUE(SelectedLines(back, rows).lines.empty());
}

TEST(PrintJobTest, HeaderTextIsNameDateAndTimeWithoutSeconds) {
  setenv("TZ", "UTC", 1);
  tzset();
  // 2026-12-18 14:05:59 UTC, a Friday.
  EXPECT_EQ(PrintHeaderText("Home BBS", 1797602759), "Home BBS  -  Fri, Dec 18, 2026  2:05 PM");
  EXPECT_EQ(PrintHeaderText("", 1797552000), "  -  Fri, Dec 18, 2026  12:00 AM");
}

}  // namespace
}  // namespace terminal::test
