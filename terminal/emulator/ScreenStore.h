#pragma once
// The terminal's line store: 100 line buffers of 162 bytes in one block
// (bytes 0-159 characters, a blank is a space; byte 160 cleared at every
// screen reset; byte 161 unused). Characters only, no attributes. The screen
// rows are an order over the buffers, so scrolling moves buffer indices, not
// text. Rows that changed since the last `TakeChanged` are remembered for the
// drawing layer.
//
// Beside each character the store keeps the pen it was written with (the
// SGR state: colour indices, bright, bold, underline, reverse), so that the
// window can draw any row again as it first appeared; erased cells take the
// pen in force, as an erase paints the current background.

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

// A cell's pen: colour indices 0-7 (kDefaultColour: none), bright, face.
struct Pen {
  static constexpr uint8_t kDefaultColour = 15;
  static constexpr uint8_t kBold = 1, kUnderline = 4, kReverse = 0x80;
  uint8_t fore = kDefaultColour;
  uint8_t back = kDefaultColour;
  uint8_t bright = 0;  // 0 or 8
  uint8_t face = 0;    // kBold, kUnderline, kReverse
  bool operator==(const Pen&) const = default;
};

class ScreenStore {
 public:
  static constexpr int kMaxRows = 100;
  static constexpr int kMaxColumns = 160;
  static constexpr int kLineBytes = 162;

  ScreenStore() { InitLines(24, 80); }

  // Links the buffers in order, blanks them and clears byte 160.
  void InitLines(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  uint8_t* Row(int row) { return &block_[order_[row] * kLineBytes]; }
  const uint8_t* Row(int row) const { return &block_[order_[row] * kLineBytes]; }
  // The 160 characters of a row.
  std::string_view RowText(int row) const {
    return {reinterpret_cast<const char*>(Row(row)), kMaxColumns};
  }
  void Put(int row, int column, uint8_t c) {
    Row(row)[column] = c;
    PenRow(row)[column] = pen_;
    changed_.set(row);
  }
  // The pens of a row's cells.
  Pen* PenRow(int row) { return &pens_[order_[row] * kMaxColumns]; }
  const Pen* PenRow(int row) const { return &pens_[order_[row] * kMaxColumns]; }
  void setPen(const Pen& pen) { pen_ = pen; }
  const Pen& pen() const { return pen_; }
  void BlankRow(int row);
  // Blanks columns [from, to) of a row.
  void BlankColumns(int row, int from, int to);
  void FillAll(uint8_t c);

  // The first row of [top, bottom] leaves, the others move up one, and the
  // left buffer, blanked, becomes the last row of the region.
  void ScrollUp(int top, int bottom);
  // The mirror: the last row leaves, a blank row enters at the top.
  void ScrollDown(int top, int bottom);
  // Shifts the characters of a row from `column` right by n (lost past the
  // last column) or left by n (blanks enter at the end).
  void InsertBlanks(int row, int column, int n);
  void DeleteChars(int row, int column, int n);

  // The screen as text: each row's characters up to `columns`, trailing
  // blanks removed, one '\n' after each row.
  std::string Dump() const;

  std::bitset<kMaxRows> TakeChanged() {
    auto c = changed_;
    changed_.reset();
    scrolls_.clear();
    return c;
  }
  // Region scrolls since the last `TakeChanged`, in order: the drawing layer
  // moves the region's pixels instead of drawing its rows again. A row's
  // changed mark moves with its text; the row that enters is marked.
  struct Scroll {
    int top, bottom;
    bool up;
  };
  const std::vector<Scroll>& scrolls() const { return scrolls_; }
  void MarkAllChanged() {
    for (int r = 0; r < rows_; ++r) changed_.set(r);
    scrolls_.clear();
  }

 private:
  std::array<uint8_t, kMaxRows * kLineBytes> block_{};
  std::array<Pen, kMaxRows * kMaxColumns> pens_{};
  Pen pen_;
  std::array<int16_t, kMaxRows> order_{};
  int rows_ = 24;
  int columns_ = 80;
  void NoteScroll(int top, int bottom, bool up);

  std::bitset<kMaxRows> changed_;
  std::vector<Scroll> scrolls_;
};

}  // namespace terminal
