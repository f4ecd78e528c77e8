/*
 * Turns single lines of modem text into numbers, events or strings. The functions keep no state,
 * so they can be called in any order. Numbers are read by atanswers::LeadingValue after the text
 * around them is cut away; ParseRssi answers 0 for a line without a blank.
 */
#include "core/mainwindow/UnsolicitedLines.h"

#include "core/atchannel/AtAnswers.h"

namespace unsolicited {

using platform::WString;
using platform::WStringView;

int ParseRssi(std::string_view line) {
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return 0;
  std::string_view rest = line.substr(blank + 1);
  rest = rest.substr(0, rest.find(','));
  return atanswers::LeadingValue(rest.substr(0, 4));
}

int ParseNetworkStatus(std::string_view afterPrefix) {
  return atanswers::LeadingValue(afterPrefix.substr(0, afterPrefix.find(',')));
}

NetworkService MapNetworkService(int value) {
  switch (value) {
    case 0: return {4, 1};
    case 1: return {1, 1};
    case 2: return {2, 1};
    case 3: return {5, 2};
    case 4: return {3, 2};
    case 5: return {6, 2};
    default: return {0, 0};
  }
}

std::string ParsePlmn(std::string_view afterPrefix, size_t maxBytes) {
  // Guards the cut below: on an empty text substr(1) would throw, and size() - 2 would wrap
  // around.
  if (afterPrefix.size() < 3) return {};
  std::string_view name = afterPrefix.substr(1, afterPrefix.size() - 2);
  return std::string(name.substr(0, maxBytes));
}

HandsetEvent ParseHandsetNotify(WStringView line) {
  // The whole line is searched for each digit, so the order of the tests decides: "15" gives
  // CallEnded, not HandsetOn.
  if (line.find(u'5') != WStringView::npos) return HandsetEvent::CallEnded;
  if (line.find(u'0') != WStringView::npos) return HandsetEvent::HandsetOff;
  if (line.find(u'1') != WStringView::npos) return HandsetEvent::HandsetOn;
  if (line.find(u'2') != WStringView::npos) return HandsetEvent::HangUp;
  return HandsetEvent::None;
}

std::optional<WString> ParseCdText(WStringView line) {
  if (line.size() <= 11) return std::nullopt;
  const size_t q1 = line.find(u'"');
  if (q1 == WStringView::npos) return std::nullopt;
  const size_t q2 = line.find(u'"', q1 + 1);
  if (q2 == WStringView::npos) return std::nullopt;
  WString text(line.substr(q1 + 1, q2 - q1 - 1));
  // The length follows the closing quote and one further character (the comma).
  if (q2 + 2 < line.size()) {
    std::string ascii;
    for (char16_t c : line.substr(q2 + 2, 12)) ascii += c < 0x80 ? static_cast<char>(c) : '?';
    const int n = atanswers::LeadingValue(ascii);
    // Only a count below the text's length cuts it: "Hello" with 3 becomes "Hel", with 9 it stays
    // whole, and with 0 the optional holds an empty text.
    if (n >= 0 && static_cast<size_t>(n) < text.size()) text.resize(static_cast<size_t>(n));
  }
  return text;
}

}  // namespace unsolicited
