/*
 * Turns a text selection into pages drawn on an IPrintCanvas. SelectedLines copies the selected
 * lines, PrintSettingsFrom and PrintHeaderText supply the rest, and a PrintJob takes all three.
 * printDocument rewinds the job, tests that a line fits and then calls printPage until the text or
 * the page limit runs out. The members line_ and pageCount_ carry the position from page to page.
 * RecordingCanvas stores the drawing calls, and Replay issues those of one page again on another
 * canvas.
 */
#include "terminal/printing/PrintJob.h"

#include <algorithm>
#include <cmath>

#include "terminal/scrollback/Scrollback.h"

namespace terminal {

namespace {
// The printing system's rectangles in whole points; a value that is not a
// number counts as 0.
double Whole(double v) { return std::isfinite(v) ? std::trunc(v) : 0.0; }

std::string_view TrimmedRow(std::string_view row) {
  row = row.substr(0, 160);
  const size_t end = row.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : row.substr(0, end + 1);
}
}  // namespace

PrintSelection SelectedLines(const Scrollback& back, const std::vector<std::string_view>& screenRows) {
  PrintSelection s;
  if (!back.hasSelection()) return s;
  const TextPoint from = back.selectionStart(), to = back.selectionEnd();
  const int kept = static_cast<int>(back.lineCount());
  const int total = kept + static_cast<int>(screenRows.size());
  for (int n = std::max(from.line, 0); n <= to.line && n < total; ++n) {
    s.lines.emplace_back(n < kept ? back.Line(static_cast<size_t>(n)) : TrimmedRow(screenRows[n - kept]));
  }
  s.startColumn = from.column;
  // A selection that runs past the text ends after its last line.
  s.endColumn = to.line < total ? to.column : static_cast<int>(s.lines.empty() ? 0 : s.lines.back().size());
  return s;
}

PrintSettings PrintSettingsFrom(const PrefsRec& prefs) {
  PrintSettings s;
  s.fontSize = prefs.printFontSize() ? prefs.printFontSize() : 10;
  s.noHeader = prefs.printNoHeader() != 0;
  for (int i = 0; i < 4; ++i) s.margins[i] = prefs.printMargin(i);
  return s;
}

std::string PrintHeaderText(std::string_view entryName, std::time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Hour 0 becomes 12 AM, 12 stays 12 PM and 14 becomes 2 PM.
  const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  char date[64];
  std::snprintf(date, sizeof date, "%s, %s %d, %d  %d:%02d %s", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                t.tm_mday, t.tm_year + 1900, hour12, t.tm_min, t.tm_hour < 12 ? "AM" : "PM");
  std::string out(entryName);
  out += "  -  ";
  out += date;
  return out;
}

PrintJob::PrintJob(PrintSelection selection, PrintSettings settings, std::string header)
    : selection_(std::move(selection)), settings_(settings), header_(std::move(header)) {}

PrintJob::Layout PrintJob::PageLayout(IPrintCanvas& canvas, PrintRect paper, PrintRect page) const {
  Layout l{};
  const double paperTop = Whole(paper.top), paperLeft = Whole(paper.left), paperBottom = Whole(paper.bottom);
  const double pageTop = Whole(page.top), pageLeft = Whole(page.left), pageBottom = Whole(page.bottom);
  // Each limit is the stricter of the paper edge moved in by its margin and the printable page's
  // edge. The margin division is on integers, so 40 sixteenths count as 2 points. With the paper's
  // left at -18 and a margin of 36 points, text starts at 18.
  l.left = std::max(paperLeft + settings_.margins[1] / 16, pageLeft);
  l.top = std::max(paperTop + settings_.margins[0] / 16, pageTop);
  l.bottom = std::min(paperBottom - settings_.margins[2] / 16, pageBottom);
  l.metrics = canvas.SetFont(settings_.fontSize, false);
  l.lineHeight = l.metrics.ascent + l.metrics.descent + l.metrics.leading;
  return l;
}

bool PrintJob::TextRemains() const {
  if (line_ >= selection_.lines.size()) return false;
  // A last line whose end column is 0 is not printed.
  return !(line_ + 1 == selection_.lines.size() && selection_.endColumn <= 0);
}

std::string_view PrintJob::LineText(size_t n) const {
  std::string_view text = selection_.lines[n];
  size_t end = text.size();
  // The end is cut to the text first and the start is then held to the end, so columns beyond the
  // text give an empty view instead of an out-of-range substr. On a one-line selection both
  // columns apply: "abcdef" from 2 to 4 gives "cd".
  if (n + 1 == selection_.lines.size()) end = std::min(end, static_cast<size_t>(std::max(selection_.endColumn, 0)));
  size_t start = n == 0 ? static_cast<size_t>(std::max(selection_.startColumn, 0)) : 0;
  start = std::min(start, end);
  text = text.substr(start, end - start);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

double PrintJob::printHeader(IPrintCanvas& canvas, const Layout& layout) {
  ++pageCount_;
  double y = layout.top + layout.metrics.ascent;
  if (!settings_.noHeader) {
    canvas.SetFont(settings_.fontSize, true);
    canvas.DrawText(layout.left, y, header_);
    canvas.DrawText(layout.left + 360, y, "Page " + std::to_string(pageCount_));
    y += 2 * layout.lineHeight;
    canvas.SetFont(settings_.fontSize, false);
  }
  return y;
}

bool PrintJob::printPage(IPrintCanvas& canvas, PrintRect paper, PrintRect page) {
  // Working out the layout also sets the plain font. printDocument calls this after BeginPage, so
  // a recorded page begins with its own font and can be replayed without the pages before it.
  const Layout layout = PageLayout(canvas, paper, page);
  double y = printHeader(canvas, layout);
  // A line fits while its descent stays above the bottom limit.
  while (TextRemains() && y + layout.metrics.descent <= layout.bottom) {
    canvas.DrawText(layout.left, y, LineText(line_));
    ++line_;
    // With 12-point lines, a first baseline of 50, a descent of 2 and a bottom of 738, the 58th
    // baseline is 734 and fits; the next, 746, does not.
    y += layout.lineHeight;
  }
  return TextRemains();
}

int PrintJob::printDocument(IPrintCanvas& canvas, PrintRect paper, PrintRect page) {
  pageCount_ = 0;
  line_ = 0;
  // Without room for one line every page would be empty.
  {
    const Layout layout = PageLayout(canvas, paper, page);
    double first = layout.top + layout.metrics.ascent;
    if (!settings_.noHeader) first += 2 * layout.lineHeight;
    // An empty selection passes this test, so it opens and closes a document without pages.
    if (TextRemains() && (layout.lineHeight <= 0 || first + layout.metrics.descent > layout.bottom)) {
      return kPrintNoRoomErr;
    }
  }
  const int lastPage = std::clamp(settings_.lastPage, 1, kPrintMaxPages);
  canvas.BeginDocument();
  bool more = TextRemains();
  for (int n = 1; more && n <= lastPage; ++n) {
    // Checked before each page, so an error ends the loop without opening another page, while
    // EndDocument still runs.
    if (canvas.Error() != 0) break;
    canvas.BeginPage();
    more = printPage(canvas, paper, page);
    canvas.EndPage();
  }
  canvas.EndDocument();
  return canvas.Error();
}

PrintFontMetrics RecordingCanvas::SetFont(int size, bool bold) {
  Op op{true, size, bold, 0, 0, {}};
  (pages.empty() ? loose_ : pages.back()).push_back(op);
  return metrics_ ? metrics_(size, bold) : PrintFontMetrics{};
}

void RecordingCanvas::DrawText(double x, double y, std::string_view text) {
  Op op{false, 0, false, x, y, std::string(text)};
  (pages.empty() ? loose_ : pages.back()).push_back(std::move(op));
}

// A page number out of range draws nothing. Only font and text calls are repeated; BeginPage and
// EndPage are left to the caller.
void RecordingCanvas::Replay(size_t page, IPrintCanvas& to) const {
  if (page >= pages.size()) return;
  for (const Op& op : pages[page]) {
    if (op.font) to.SetFont(op.size, op.bold);
    else to.DrawText(op.x, op.y, op.text);
  }
}

}  // namespace terminal
