#pragma once
// The scroll-back model: lines that left the screen, kept one after the
// other in a text block (each ended by a CR) with an index of line starts;
// the view (the first line shown; the live end when it equals the number of
// kept lines); the selection over the combined text (kept lines first, then
// the screen rows); saving and appending the selection. The buffer's size is
// capped by a fixed, settable byte limit; when a line does not fit, the
// oldest lines are trimmed.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

struct TextPoint {
  int line = -1;
  int column = 0;
};

class Scrollback {
 public:
  static constexpr size_t kDefaultCap = 1u << 20;
  static constexpr size_t kMaxSaveBytes = 10000000;

  explicit Scrollback(size_t capBytes = kDefaultCap) : cap_(capBytes) {}

  void setCap(size_t bytes) { cap_ = bytes; }
  size_t cap() const { return cap_; }
  // The line speed in bits per second, which bounds one trim.
  void setLineSpeed(uint32_t bps) { lineSpeed_ = bps; }
  void setTwoByte(bool on) { twoByte_ = on; }

  // Keeps a screen line (up to 160 characters).
  void addScrollbackLine(std::string_view line);

  size_t lineCount() const { return count_; }
  std::string_view Line(size_t n) const;
  size_t bytesUsed() const { return text_.size(); }
  size_t kilobytes() const { return text_.size() / 1024; }

  // The view.
  int viewValue() const { return value_; }
  int viewMax() const { return static_cast<int>(count_); }
  bool scrolledBack() const { return value_ < viewMax(); }
  void scrollToLive() { value_ = viewMax(); }
  void scrollView(int to);
  enum class BarPart { kUpArrow, kDownArrow, kPageUp, kPageDown };
  void scrollbarAction(BarPart part, int rows);
  enum class Key { kUp, kDown, kHome, kEnd, kPageUp, kPageDown };
  void scrollKey(Key key, bool option, int rows);

  // Selection over the combined text.
  void setSelection(int startLine, int startColumn, int endLine, int endColumn);
  bool hasSelection() const { return selStart_.line >= 0; }
  TextPoint selectionStart() const { return selStart_; }
  TextPoint selectionEnd() const { return selEnd_; }
  // The word around a column: a run of characters above space.
  static std::pair<int, int> WordAt(std::string_view line, int column);
  // A double click: selects the word under the point of a line whose text
  // is given (a kept line or a screen row).
  void SelectWordAt(int line, int column, std::string_view lineText);
  // A Shift-click: extends the selection from its far end, or from the
  // previous click point when there is none.
  void ExtendSelectionTo(int line, int column);
  // Remembers where a click ended.
  void NoteClick(int line, int column) { lastClick_ = {line, column}; }

  // The selected text; the screen rows given are appended as lines for the
  // time of the call when the selection reaches into them.
  std::string scrollbackText(const std::vector<std::string_view>& screenRows);

  // Empties the buffer; `confirm` is asked first when set and returns
  // whether to go on.
  bool clearScrollback(const std::function<bool()>& confirm = nullptr);
  void deleteSelectedLines();

  // File operations on the selected text. Errors: -34 when too large.
  int saveSelectionAs(const std::string& path, const std::vector<std::string_view>& screenRows);
  int appendSelectionTo(const std::string& path, const std::vector<std::string_view>& screenRows);

  // Capture by lines: the text to write for a screen line ("" and false
  // when it is skipped as the third or later empty line in a row).
  bool captureLine(std::string_view line, std::string& out);

 private:
  size_t LineEnd(size_t n) const { return index_[n + 1] - 1; }
  void Trim();
  void AppendRaw(std::string_view line);
  size_t Offset(TextPoint p) const;

  std::string text_;
  std::vector<uint32_t> index_{0};
  size_t count_ = 0;
  size_t cap_;
  uint32_t lineSpeed_ = 9600;
  bool twoByte_ = false;
  int blankRun_ = 0;
  int captureBlankRun_ = 0;
  int value_ = 0;
  bool temporary_ = false;
  TextPoint selStart_, selEnd_;
  TextPoint lastClick_;
};

}  // namespace terminal
