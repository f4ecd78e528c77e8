#pragma once
// The find command over the scroll-back: the search text (at most 255
// characters kept, at most 40 searched), letters A-Z compared without
// regard to case (other bytes as they are), each search starting on the
// line after the last hit; a hit's line is selected whole and scrolled into
// view.

#include <string>
#include <string_view>

namespace terminal {

class Scrollback;
class TermSession;

class FindText {
 public:
  static constexpr size_t kMaxKept = 255;
  static constexpr size_t kMaxSearched = 40;
  static constexpr int kViewLines = 18;

  void setText(std::string_view macText);
  const std::string& text() const { return text_; }
  // A key the find window did not take: the next search starts at the top.
  void ResetHit() { lastHit_ = -1; }
  int lastHit() const { return lastHit_; }
  // The next hit, selected and shown; false when nothing was found (or the
  // text or the scroll-back is empty).
  bool findNext(TermSession& session);

  // The first kept line from `fromLine` that holds `text`; -1 when none or
  // the text is empty or longer than 40 characters.
  static int SearchLines(const Scrollback& back, int fromLine, std::string_view text);

 private:
  std::string text_;
  int lastHit_ = -1;
};

}  // namespace terminal
