/*
 * Turns script text into tokens and holds the keyword and message tables. nextToken reads from the
 * caller's position and looks words up in ScriptKeywords, which finds a word's group through an
 * index by first letter. Variables are replaced by their values here, so they reach the caller as
 * strings. The tokenizer keeps no position of its own, which lets a script be read in steps.
 */
#include "terminal/script/ScriptTokenizer.h"

#include <algorithm>

namespace terminal {

namespace {
// Packs the code high byte first, so beep becomes 0x31, 0x41 and then its four letters; the
// ScriptKeywords constructor takes it apart.
std::string Item(uint16_t code, const char* keyword) {
  std::string s;
  s.push_back(static_cast<char>(code >> 8));
  s.push_back(static_cast<char>(code & 0xFF));
  s += keyword;
  return s;
}

bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsWordChar(uint8_t c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

// The closing quote of an opening one; 0 when `c` opens no string.
uint8_t ClosingQuote(uint8_t c) {
  switch (c) {
    case '"': return '"';
    case '\'': return '\'';
    case 0xD2: return 0xD3;  // curly double quotes
    case 0xD4: return 0xD5;  // curly single quotes
    default: return 0;
  }
}
}  // namespace

// The order matters: Lookup takes the first match and the index needs rising first letters, so a
// new keyword belongs in its letter's group, before any shorter keyword that begins it.
StringList ScriptKeywordList() {
  // Grouped by first letter, the '$' variables first.
  return {
      Item(kVarDate, "$date"),      Item(kVarDay, "$day"),           Item(kVarDay2, "$dd"),
      Item(kVarEntryName, "$entry"), Item(kVarHourMinute, "$hhmm"),  Item(kVarMonth2, "$mm"),
      Item(kVarNumber, "$number"),  Item(kVarPassword, "$password"), Item(kVarTime, "$time"),
      Item(kVarUserName, "$user"),  Item(kVarYear, "$year"),         Item(kVarYear2, "$yy"),
      Item(kCmdBeep, "beep"),       Item(kArgBreak, "break"),        Item(kArgCapture, "capture"),
      Item(kCmdClose, "close"),     Item(kFiller, "for"),            Item(kCmdHangUp, "hangup"),
      Item(kCmdNothing, "nothing"), Item(kCmdOpen, "open"),          Item(kArgQuiet, "quiet"),
      Item(kCmdQuit, "quit"),       Item(kArgSeconds, "sec"),        Item(kCmdSend, "send"),
      Item(kCmdShow, "show"),       Item(kArgText, "text"),          Item(kFiller, "the"),
      Item(kArgTicks, "tick"),      Item(kCmdWait, "wait"),
  };
}

// Script picks these by position, counted from 1, so the empty fourth item must stay to keep "The
// script stopped:" at 5.
StringList ScriptMessageList() {
  return {"This word is not a command:", "This command cannot be run here:", "This is not a command:", "",
          "The script stopped:", "The script is not a text file:", "The script is too large:"};
}

ScriptKeywords::ScriptKeywords(const StringList& list) {
  for (const std::string& item : list) {
    // An item with only a code would have an empty keyword, which is a prefix of every word.
    if (item.size() < 3) continue;
    items_.push_back({static_cast<uint16_t>((static_cast<uint8_t>(item[0]) << 8) | static_cast<uint8_t>(item[1])),
                      item.substr(2)});
  }
  // The index: for each letter the first item at or after it.
  size_t i = 0;
  // i never moves back, which is why the items must be in order. With the list above the 12
  // variables fill 0 to 11, so 'a' and 'b' both start at 12 and 'c' at 14.
  for (int letter = 0; letter < 26; ++letter) {
    while (i < items_.size() && static_cast<uint8_t>(items_[i].keyword[0]) < 'a' + letter) ++i;
    index_[letter] = i;
  }
  index_[26] = items_.size();
}

uint16_t ScriptKeywords::Lookup(std::string_view word) const {
  if (word.empty()) return 0;
  const uint8_t first = static_cast<uint8_t>(word[0]);
  size_t from = 0, to = index_[0];
  if (first >= 'a' && first <= 'z') {
    from = index_[first - 'a'];
    to = index_[first - 'a' + 1];
  }
  for (size_t i = from; i < to; ++i) {
    if (word.substr(0, items_[i].keyword.size()) == items_[i].keyword) return items_[i].code;
  }
  return 0;
}

ScriptToken ScriptTokenizer::nextToken(std::string_view text, size_t& pos) const {
  ScriptToken t;
  const auto at = [&](size_t p) -> uint8_t { return p < text.size() ? static_cast<uint8_t>(text[p]) : 0; };
  while (at(pos) == ' ' || at(pos) == '\t') ++pos;
  uint8_t c = at(pos);
  // Comments run to the line's end.
  if (c == '#' || c == ';' || (c == '-' && at(pos + 1) == '-')) {
    while (at(pos) != 0 && at(pos) != '\r') ++pos;
    // The comment stops before its CR, so the line end is still returned as a token and a line
    // with only a comment counts as empty.
    c = at(pos);
  }
  if (c == 0) {
    // pos stays put, so further calls return the end again.
    t.kind = TokenKind::kEnd;
    return t;
  }
  if (c == '\r') {
    ++pos;
    t.kind = TokenKind::kLineEnd;
    return t;
  }
  if (const uint8_t close = ClosingQuote(c)) {
    ++pos;
    t.kind = TokenKind::kString;
    for (;;) {
      const uint8_t d = at(pos);
      if (d == 0 || d == '\r') break;  // an unclosed string ends with its line
      ++pos;
      if (d == close) break;
      if (d == '^') {
        const uint8_t e = at(pos);
        if (e == '^') {
          t.text.push_back('^');
          ++pos;
        } else if (e == close || e == 0 || e == '\r') {
          // The quote or line end is not consumed, so the loop still sees it and the caret stands
          // for itself.
          t.text.push_back('^');
        } else {
          // Keeps the low five bits: ^M is 0x4D and gives 0x0D, a carriage return.
          t.text.push_back(static_cast<char>(e & 0x1F));
          ++pos;
        }
        continue;
      }
      t.text.push_back(static_cast<char>(d));
    }
    return t;
  }
  if (IsDigit(c)) {
    t.kind = TokenKind::kNumber;
    int64_t v = 0;
    while (IsDigit(at(pos))) {
      // Capping at every digit keeps v from overflowing however many digits follow.
      v = std::min<int64_t>(v * 10 + (at(pos) - '0'), 999999999);
      t.text.push_back(static_cast<char>(at(pos)));
      ++pos;
    }
    t.number = static_cast<int32_t>(v);
    return t;
  }
  // A word: letters, digits, '_', and '$' as its first character; other
  // characters stand alone as unknown words.
  std::string word;
  if (c == '$' || IsWordChar(c)) {
    word.push_back(static_cast<char>(Lower(c)));
    ++pos;
    while (IsWordChar(at(pos))) {
      // Characters past the limit are read but dropped, so they do not turn into a second word.
      if (word.size() < kMaxWord) word.push_back(static_cast<char>(Lower(at(pos))));
      ++pos;
    }
  } else {
    word.push_back(static_cast<char>(c));
    ++pos;
  }
  t.text = word;
  const uint16_t code = keywords_.Lookup(word);
  if (code == 0 || !(IsLetter(c) || c == '$')) {
    t.kind = TokenKind::kUnknown;
    return t;
  }
  if (c == '$') {
    t.kind = TokenKind::kString;
    // The value is taken as it is, with no caret notation applied.
    t.text = variables_ ? variables_(code) : std::string();
    t.secret = code == kVarPassword;
    return t;
  }
  t.kind = TokenKind::kKeyword;
  t.code = code;
  return t;
}

}  // namespace terminal
