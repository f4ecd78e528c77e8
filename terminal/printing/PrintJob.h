#pragma once
// Printing the selected terminal text: the page loop (`printDocument`,
// `printPage`, `printHeader`) over a small drawing interface whose units
// are points, so that it runs the same on a printer, a PostScript file or a
// recording canvas in tests. Text is Mac Roman, as the scroll-back keeps it.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/settings/PrefsRec.h"

namespace terminal {

class Scrollback;

// The margins leave no room for one line of text below the header: the
// page loop would run on with empty pages.
constexpr int kPrintNoRoomErr = -30900;
// Printing never goes beyond this page.
constexpr int kPrintMaxPages = 999;

struct PrintFontMetrics {
  double ascent = 0, descent = 0, leading = 0;
};

// A rectangle in points (top, left, bottom, right), as the printing system
// reports the paper and the printable page; values that are not numbers
// count as 0.
struct PrintRect {
  double top = 0, left = 0, bottom = 0, right = 0;
};

class IPrintCanvas {
 public:
  virtual ~IPrintCanvas() = default;
  virtual void BeginDocument() {}
  virtual void EndDocument() {}
  virtual void BeginPage() {}
  virtual void EndPage() {}
  // The print font at `size` points, bold or plain; its metrics in points.
  virtual PrintFontMetrics SetFont(int size, bool bold) = 0;
  // Mac Roman text with its baseline's left end at (x, y).
  virtual void DrawText(double x, double y, std::string_view text) = 0;
  // The printing system's error (0 while none); the loop stops on one.
  virtual int Error() const { return 0; }
};

// The selected text: its first to last line (kept lines, then screen
// rows), the column it starts at on the first line and ends at on the last.
struct PrintSelection {
  std::vector<std::string> lines;
  int startColumn = 0;
  int endColumn = 0;
};

// The selection of the scroll-back over its kept lines and the screen rows
// given; empty when nothing is selected.
PrintSelection SelectedLines(const Scrollback& back, const std::vector<std::string_view>& screenRows);

struct PrintSettings {
  int fontSize = 10;
  bool noHeader = false;
  // Top, left, bottom and right margins in sixteenths of a point (the
  // right one is not used).
  uint16_t margins[4] = {0, 0, 0, 0};
  int lastPage = kPrintMaxPages;  // the print settings' last page
};
PrintSettings PrintSettingsFrom(const PrefsRec& prefs);

// The header text: the entry's name, "  -  ", the abbreviated date, two
// spaces and the time without seconds.
std::string PrintHeaderText(std::string_view entryName, std::time_t when);

class PrintJob {
 public:
  PrintJob(PrintSelection selection, PrintSettings settings, std::string header);

  // The page loop from the first page of the text; returns the canvas's
  // error, or kPrintNoRoomErr (nothing drawn) when no line fits a page.
  int printDocument(IPrintCanvas& canvas, PrintRect paper, PrintRect page);
  // One page; returns whether text remains.
  bool printPage(IPrintCanvas& canvas, PrintRect paper, PrintRect page);

  int pageCount() const { return pageCount_; }

 private:
  struct Layout {
    double left, top, bottom;  // the text's limits on the page
    PrintFontMetrics metrics;
    double lineHeight;
  };
  Layout PageLayout(IPrintCanvas& canvas, PrintRect paper, PrintRect page) const;
  // Draws the header; returns the baseline of the first text line.
  double printHeader(IPrintCanvas& canvas, const Layout& layout);
  bool TextRemains() const;
  std::string_view LineText(size_t n) const;

  PrintSelection selection_;
  PrintSettings settings_;
  std::string header_;
  int pageCount_ = 0;
  size_t line_ = 0;  // the next line to print
};

// A canvas that keeps what is drawn, page by page: tests read it, and the
// printer's counting pass replays a page of it on the printer.
class RecordingCanvas : public IPrintCanvas {
 public:
  struct Op {
    bool font;  // a font change (size, bold), else text at (x, y)
    int size = 0;
    bool bold = false;
    double x = 0, y = 0;
    std::string text;
  };
  // The metrics of the font at a size, bold or plain.
  using Metrics = std::function<PrintFontMetrics(int size, bool bold)>;
  explicit RecordingCanvas(Metrics metrics) : metrics_(std::move(metrics)) {}

  void BeginDocument() override { ++documents; }
  void EndDocument() override { ++documentsEnded; }
  void BeginPage() override { pages.emplace_back(); }
  void EndPage() override {}
  PrintFontMetrics SetFont(int size, bool bold) override;
  void DrawText(double x, double y, std::string_view text) override;
  int Error() const override { return error; }

  void Replay(size_t page, IPrintCanvas& to) const;

  std::vector<std::vector<Op>> pages;
  int documents = 0, documentsEnded = 0;
  int error = 0;

 private:
  Metrics metrics_;
  std::vector<Op> loose_;  // fonts set before the first page
};

}  // namespace terminal
