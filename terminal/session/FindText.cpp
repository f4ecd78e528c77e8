/*
 * Walks down the kept scroll-back one matching line at a time. findNext searches from the line
 * after lastHit_ and stores the new hit there; a miss leaves lastHit_ as it was, so repeating it
 * searches the same remaining lines until ResetHit. New text alone does not move the start.
 */
#include "terminal/session/FindText.h"

#include <algorithm>

#include "terminal/session/TermSession.h"

namespace terminal {

namespace {
char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
}  // namespace

void FindText::setText(std::string_view macText) {
  text_ = std::string(macText.substr(0, kMaxKept));
}

int FindText::SearchLines(const Scrollback& back, int fromLine, std::string_view text) {
  // Longer text is refused, not shortened, though setText keeps up to 255 characters.
  if (text.empty() || text.size() > kMaxSearched) return -1;
  const int count = static_cast<int>(back.lineCount());
  for (int line = std::max(0, fromLine); line < count; ++line) {
    const std::string_view l = back.Line(static_cast<size_t>(line));
    const auto at = std::search(l.begin(), l.end(), text.begin(), text.end(),
                                [](char a, char b) { return Fold(a) == Fold(b); });
    if (at != l.end()) return line;
  }
  return -1;
}

bool FindText::findNext(TermSession& session) {
  Scrollback& back = session.scrollback();
  if (text_.empty() || back.lineCount() == 0) return false;
  const int hit = SearchLines(back, lastHit_ + 1, text_);
  if (hit < 0) return false;
  lastHit_ = hit;
  const int top = back.viewValue();
  if (hit < top || hit >= top + kViewLines) session.ScrollViewTo(std::max(0, hit - 2));
  const int length = static_cast<int>(back.Line(static_cast<size_t>(hit)).size());
  back.setSelection(hit, 0, hit, length);
  session.ui().ScrollbackChanged(true);
  session.ui().RedrawAll();
  return true;
}

}  // namespace terminal
