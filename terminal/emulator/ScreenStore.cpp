/*
 * Edits characters and pens through order_, which maps a screen row to its buffer, so a scroll
 * rotates indices and copies no text. Edits mark rows in changed_, and scrolls are also logged in
 * scrolls_; TakeChanged clears both, so scrolls() has to be read before it. The blanking and
 * shifting calls index order_ directly and need a valid row.
 */
#include "terminal/emulator/ScreenStore.h"

#include <algorithm>
#include <cstring>

namespace terminal {

void ScreenStore::InitLines(int rows, int columns) {
  rows_ = std::clamp(rows, 1, kMaxRows);
  columns_ = std::clamp(columns, 2, kMaxColumns);
  // All 100 buffers are reset, not just the visible rows, and cells get the default pen rather
  // than pen_.
  for (int i = 0; i < kMaxRows; ++i) {
    order_[i] = static_cast<int16_t>(i);
    uint8_t* line = &block_[i * kLineBytes];
    std::memset(line, ' ', kMaxColumns);
    line[160] = 0;
    std::fill_n(&pens_[i * kMaxColumns], kMaxColumns, Pen{});
  }
  MarkAllChanged();
}

void ScreenStore::BlankRow(int row) { BlankColumns(row, 0, kMaxColumns); }

void ScreenStore::BlankColumns(int row, int from, int to) {
  from = std::clamp(from, 0, kMaxColumns);
  // A reversed range becomes empty, yet the row is still marked changed.
  to = std::clamp(to, from, kMaxColumns);
  std::memset(Row(row) + from, ' ', to - from);
  std::fill(PenRow(row) + from, PenRow(row) + to, pen_);
  changed_.set(row);
}

void ScreenStore::FillAll(uint8_t c) {
  for (int r = 0; r < rows_; ++r) {
    std::memset(Row(r), c, kMaxColumns);
    std::fill_n(PenRow(r), kMaxColumns, pen_);
    changed_.set(r);
  }
}

void ScreenStore::ScrollUp(int top, int bottom) {
  if (top < 0 || bottom >= rows_ || top >= bottom) {
    // A one-row region has nothing to rotate, so it is blanked and no scroll is logged.
    if (top == bottom && top >= 0 && top < rows_) BlankRow(top);
    return;
  }
  const int16_t leaving = order_[top];
  for (int r = top; r < bottom; ++r) {
    order_[r] = order_[r + 1];
    changed_[r] = changed_[r + 1];
  }
  order_[bottom] = leaving;
  // Blanked only after order_[bottom] is replaced; earlier, this would erase the line that just
  // moved up.
  BlankRow(bottom);
  NoteScroll(top, bottom, true);
}

void ScreenStore::ScrollDown(int top, int bottom) {
  if (top < 0 || bottom >= rows_ || top >= bottom) {
    if (top == bottom && top >= 0 && top < rows_) BlankRow(top);
    return;
  }
  const int16_t leaving = order_[bottom];
  for (int r = bottom; r > top; --r) {
    order_[r] = order_[r - 1];
    changed_[r] = changed_[r - 1];
  }
  order_[top] = leaving;
  BlankRow(top);
  NoteScroll(top, bottom, false);
}

void ScreenStore::InsertBlanks(int row, int column, int n) {
  if (column < 0 || column >= columns_ || n <= 0) return;
  // At column 78 of 80, an n of 5 becomes 2, so the move length is 0 and not negative.
  n = std::min(n, columns_ - column);
  uint8_t* line = Row(row);
  std::memmove(line + column + n, line + column, columns_ - column - n);
  std::memset(line + column, ' ', n);
  Pen* pens = PenRow(row);
  // Copies from the right end, because a forward copy could overwrite pens not yet moved.
  std::copy_backward(pens + column, pens + columns_ - n, pens + columns_);
  std::fill_n(pens + column, n, pen_);
  changed_.set(row);
}

void ScreenStore::DeleteChars(int row, int column, int n) {
  if (column < 0 || column >= columns_ || n <= 0) return;
  n = std::min(n, columns_ - column);
  uint8_t* line = Row(row);
  std::memmove(line + column, line + column + n, columns_ - column - n);
  std::memset(line + columns_ - n, ' ', n);
  Pen* pens = PenRow(row);
  std::copy(pens + column + n, pens + columns_, pens + column);
  std::fill_n(pens + columns_ - n, n, pen_);
  changed_.set(row);
}

void ScreenStore::NoteScroll(int top, int bottom, bool up) {
  // A long burst of scrolls is drawn as a whole redraw.
  if (scrolls_.size() >= static_cast<size_t>(rows_)) {
    // With 24 rows the 25th scroll is not logged; marking every row makes up for the missing move.
    for (int r = 0; r < rows_; ++r) changed_.set(r);
    return;
  }
  scrolls_.push_back({top, bottom, up});
}

std::string ScreenStore::Dump() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) {
    std::string_view text = RowText(r).substr(0, columns_);
    const size_t end = text.find_last_not_of(' ');
    // A blank row finds npos and adds only its newline.
    out.append(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
    out.push_back('\n');
  }
  return out;
}

}  // namespace terminal
