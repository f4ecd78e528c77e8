/*
 * Incoming lines are trimmed, stored with a CR and indexed; a full buffer first gives up its
 * oldest lines. index_ holds count_ + 1 offsets: entry n is where line n starts and the last
 * equals the size of text_, so code that changes text_ must change index_ and count_ with it and
 * put value_ and the selection right. Offset turns selection points into byte positions for
 * copying and deleting, and both file operations build on the copy.
 */
#include "terminal/scrollback/Scrollback.h"

#include <algorithm>
#include <fstream>

#include "platform/files/FileIo.h"

namespace terminal {

namespace {
// The LF goes before the CR, so "ls\r\n" gives "ls". The result is a view into the caller's bytes
// and lives no longer than they do.
std::string_view Trimmed(std::string_view line) {
  line = line.substr(0, 160);
  const size_t end = line.find_last_not_of(' ');
  line = end == std::string_view::npos ? std::string_view{} : line.substr(0, end + 1);
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}
}  // namespace

std::string_view Scrollback::Line(size_t n) const {
  if (n >= count_) return {};
  return std::string_view(text_).substr(index_[n], LineEnd(n) - index_[n]);
}

void Scrollback::AppendRaw(std::string_view line) {
  for (char c : line) {
    if (twoByte_ && c == 0) continue;  // single-byte characters are stored as 0, c
    text_.push_back(c);
  }
  text_.push_back('\r');
  index_.push_back(static_cast<uint32_t>(text_.size()));
  ++count_;
}

void Scrollback::addScrollbackLine(std::string_view raw) {
  const std::string_view line = Trimmed(raw);
  // A lone "~" counts as blank here, so it also adds to a run of blank lines.
  const bool empty = line.empty() || line == "~";
  if (empty) {
    if (blankRun_ >= 2 && !temporary_) return;
    ++blankRun_;
  } else {
    blankRun_ = 0;
  }
  // One Trim may free too little, so the size is tested again, this time without the margin of 20
  // and with just the CR added; a line that still does not fit is dropped.
  if (!temporary_ && text_.size() + line.size() + 20 > cap_) Trim();
  if (!temporary_ && text_.size() + line.size() + 1 > cap_) return;  // still no room
  // Taken before the append raises viewMax(): a view at the live end follows the new line, a
  // scrolled-back one stays put.
  const bool live = !scrolledBack();
  AppendRaw(line);
  if (live) value_ = viewMax();
}

// Removes whole lines up to the first line start at or beyond the smaller of half the text and
// lineSpeed_. With 200 bytes, lines starting at 0, 60 and 130 and the default speed, cut is 100,
// so two lines go and the index {0, 60, 130, 200} becomes {0, 70}.
void Scrollback::Trim() {
  const size_t cut = std::min<size_t>(text_.size() / 2, lineSpeed_);
  size_t k = 0;
  while (k < count_ && index_[k] < cut) ++k;
  if (k == 0) return;
  const uint32_t removed = index_[k];
  text_.erase(0, removed);
  index_.erase(index_.begin(), index_.begin() + k);
  for (auto& off : index_) off -= removed;
  count_ -= k;
  value_ = std::max(0, value_ - static_cast<int>(k));
  if (hasSelection()) {
    selStart_.line -= static_cast<int>(k);
    selEnd_.line -= static_cast<int>(k);
    if (selEnd_.line < 0) {
      selStart_ = selEnd_ = {};
    } else if (selStart_.line < 0) {
      selStart_ = {0, 0};
    }
  }
}

void Scrollback::scrollView(int to) { value_ = std::clamp(to, 0, viewMax()); }

void Scrollback::scrollbarAction(BarPart part, int rows) {
  switch (part) {
    case BarPart::kUpArrow: scrollView(value_ - 1); break;
    case BarPart::kDownArrow: scrollView(value_ + 1); break;
    // Paging keeps two rows in sight: with 24 rows it moves by 22.
    case BarPart::kPageUp: scrollView(value_ - (rows - 2)); break;
    case BarPart::kPageDown: scrollView(value_ + (rows - 2)); break;
  }
}

void Scrollback::scrollKey(Key key, bool option, int rows) {
  switch (key) {
    case Key::kDown: scrollView(option ? viewMax() : value_ + (rows - 2)); break;
    case Key::kUp: scrollView(option ? 0 : value_ - (rows - 2)); break;
    case Key::kEnd: scrollView(viewMax()); break;
    case Key::kHome: scrollView(0); break;
    case Key::kPageUp: scrollView(value_ - (rows - 2)); break;
    case Key::kPageDown: scrollView(value_ + (rows - 2)); break;
  }
}

void Scrollback::setSelection(int sl, int sc, int el, int ec) {
  if (sl < 0 || (sl == el && sc == ec)) {
    selStart_ = selEnd_ = {};
    return;
  }
  TextPoint a{sl, sc}, b{el, ec};
  if (b.line < a.line || (b.line == a.line && b.column < a.column)) std::swap(a, b);
  selStart_ = a;
  selEnd_ = b;
}

// The range is half-open: "ls -la" at column 4 gives {3, 6}. Off a word both ends equal the
// column, which setSelection turns into no selection.
std::pair<int, int> Scrollback::WordAt(std::string_view line, int column) {
  auto inWord = [&](int i) {
    return i >= 0 && i < static_cast<int>(line.size()) && static_cast<unsigned char>(line[i]) > ' ';
  };
  if (!inWord(column)) return {column, column};
  int start = column, end = column;
  while (inWord(start - 1)) --start;
  while (inWord(end)) ++end;
  return {start, end};
}

void Scrollback::SelectWordAt(int line, int column, std::string_view lineText) {
  const auto [start, end] = WordAt(lineText, column);
  setSelection(line, start, line, end);
  NoteClick(line, end);
}

void Scrollback::ExtendSelectionTo(int line, int column) {
  auto before = [](TextPoint a, TextPoint b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
  };
  const TextPoint click{line, column};
  // A click before the selection keeps its end fixed, any other click its start. With no selection
  // and no earlier click nothing gets selected, but the next call extends from this point.
  TextPoint anchor = lastClick_;
  if (hasSelection()) anchor = before(click, selStart_) ? selEnd_ : selStart_;
  if (anchor.line < 0) anchor = click;
  setSelection(anchor.line, anchor.column, click.line, click.column);
  NoteClick(line, column);
}

size_t Scrollback::Offset(TextPoint p) const {
  if (p.line < 0) return 0;
  if (static_cast<size_t>(p.line) >= count_) return text_.size();
  const size_t start = index_[p.line];
  return std::min(start + static_cast<size_t>(std::max(p.column, 0)), LineEnd(p.line));
}

std::string Scrollback::scrollbackText(const std::vector<std::string_view>& screenRows) {
  if (!hasSelection()) return {};
  const size_t savedCount = count_, savedSize = text_.size();
  const int savedBlank = blankRun_, savedValue = value_;
  const bool withScreen = static_cast<size_t>(selEnd_.line) >= count_;
  // Screen rows are numbered on from the kept lines, so Offset finds them once they are appended.
  // They bypass the cap and are cut off again below.
  if (withScreen) {
    temporary_ = true;
    for (auto row : screenRows) AppendRaw(Trimmed(row));
  }
  const size_t from = Offset(selStart_), to = Offset(selEnd_);
  std::string out = from < to ? text_.substr(from, to - from) : std::string();
  if (withScreen) {
    text_.resize(savedSize);
    index_.resize(savedCount + 1);
    count_ = savedCount;
    blankRun_ = savedBlank;
    value_ = savedValue;
    temporary_ = false;
  }
  return out;
}

bool Scrollback::clearScrollback(const std::function<bool()>& confirm) {
  if (confirm && !confirm()) return false;
  selStart_ = selEnd_ = {};
  text_.clear();
  if (text_.capacity() > 24576) text_.shrink_to_fit();
  index_.assign(1, 0);
  count_ = 0;
  value_ = 0;
  blankRun_ = 0;
  return true;
}

void Scrollback::deleteSelectedLines() {
  if (!hasSelection()) return;
  const size_t from = Offset(selStart_), to = Offset(selEnd_);
  if (from >= to) return;
  // The index follows the cut: line starts inside the removed text go, the
  // ones after it move down. A kept line may itself hold a CR character (one
  // shown while controls were not interpreted), so the index is not rebuilt
  // by looking for CRs.
  const uint32_t cut = static_cast<uint32_t>(to - from);
  // With lines "ab", "cd", "ef", deleting from column 1 of the first to column 1 of the second
  // cuts bytes 1 to 3: index {0, 3, 6, 9} becomes {0, 3, 6} and the first line reads "ad".
  std::vector<uint32_t> index;
  for (size_t i = 0; i <= count_; ++i) {
    uint32_t at = index_[i];
    if (at > from && at < to) continue;
    if (at >= to) at -= cut;
    // A start at the end of the cut can land on one at its beginning; keeping both would index a
    // line without even a CR.
    if (index.empty() || index.back() != at) index.push_back(at);
  }
  text_.erase(from, cut);
  if (!text_.empty() && text_.back() != '\r') {
    // The cut ended the text inside a line: that line gets its CR back.
    text_.push_back('\r');
    index.back() = static_cast<uint32_t>(text_.size());
  }
  index_ = std::move(index);
  const bool live = !scrolledBack();
  count_ = index_.size() - 1;
  value_ = live ? viewMax() : std::min(value_, viewMax());
  selStart_ = selEnd_ = {};
  if (text_.capacity() - text_.size() > 32767) text_.shrink_to_fit();
}

int Scrollback::saveSelectionAs(const std::string& path, const std::vector<std::string_view>& screenRows) {
  const std::string text = scrollbackText(screenRows);
  if (text.size() > kMaxSaveBytes) return -34;
  return platform::ReplaceFileAtomically(path, text) ? 0 : -36;
}

int Scrollback::appendSelectionTo(const std::string& path, const std::vector<std::string_view>& screenRows) {
  std::string text = scrollbackText(screenRows);
  if (text.size() > kMaxSaveBytes) return -34;
  // The text ends in at least two CRs, so an empty line separates it from what is appended next.
  if (text.empty() || text.back() != '\r') text.push_back('\r');
  text.push_back('\r');
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return -43;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.flush();
  return out ? 0 : -36;
}

// Counts blank lines apart from the buffer's own run, and "~" is ordinary text here.
bool Scrollback::captureLine(std::string_view raw, std::string& out) {
  const std::string_view line = Trimmed(raw);
  out.clear();
  if (line.empty()) {
    if (captureBlankRun_ >= 2) return false;
    ++captureBlankRun_;
  } else {
    captureBlankRun_ = 0;
  }
  out.assign(line);
  out.push_back('\r');
  return true;
}

}  // namespace terminal
