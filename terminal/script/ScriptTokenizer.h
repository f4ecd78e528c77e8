#pragma once
// The script language's words and tokens. Keywords come from string list
// 400: each item is a 16-bit code (high byte first) followed by the keyword
// in lower case, the items grouped by first letter in alphabetical order,
// the '$' variables before the 'a' group. A word matches the first item of
// its group whose keyword is a prefix of it, so "seconds" is "sec".
//
// Script text is Mac Roman, lines ended by CR. The tokenizer reads one
// token at a time: line ends, strings (in '"', '\'', or the curly double and
// single quotes, with caret notation inside), numbers, words, and the end.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/resources/StringList.h"

namespace terminal {

// Commands.
enum : uint16_t {
  kCmdBeep = 0x3141,
  kCmdClose = 0x3142,
  kCmdHangUp = 0x3147,
  kCmdNothing = 0x3149,
  kCmdOpen = 0x314A,
  kCmdQuit = 0x314B,
  kCmdSend = 0x314D,
  kCmdWait = 0x314E,
  kCmdShow = 0x314F,
};
// Argument words, the filler word and the variables.
enum : uint16_t {
  kArgBreak = 0x6142,
  kArgCapture = 0x6143,
  kArgText = 0x614B,
  kArgQuiet = 0x614D,
  kArgSeconds = 0x614E,
  kArgTicks = 0x614F,
  kFiller = 0x7E42,
  kVarUserName = 0x7040,
  kVarDate = 0x7041,
  kVarDay = 0x7042,
  kVarDay2 = 0x7043,
  kVarMonth2 = 0x7044,
  kVarPassword = 0x7046,
  kVarEntryName = 0x7047,
  kVarTime = 0x7048,
  kVarYear = 0x7049,
  kVarYear2 = 0x704A,
  kVarHourMinute = 0x704B,
  kVarNumber = 0x704C,
};

// The program's keyword list (string list 400) and messages (410).
StringList ScriptKeywordList();
StringList ScriptMessageList();

class ScriptKeywords {
 public:
  explicit ScriptKeywords(const StringList& list400);
  // The code of a lower-case word; 0 when no keyword is a prefix of it.
  uint16_t Lookup(std::string_view word) const;

 private:
  struct Item {
    uint16_t code;
    std::string keyword;
  };
  std::vector<Item> items_;
  // For 'a' to 'z': the first item whose keyword begins with that letter
  // or a later character; then the end.
  size_t index_[27] = {};
};

enum class TokenKind { kUnknown = 0, kLineEnd = 1, kString = 2, kNumber = 3, kKeyword = 4, kEnd = 10 };

struct ScriptToken {
  TokenKind kind = TokenKind::kEnd;
  uint16_t code = 0;     // a keyword's code
  int32_t number = 0;    // a number's value (at most 999999999)
  std::string text;      // a string's bytes, or the word as read
  bool secret = false;   // a string that holds the entry's password
};

class ScriptTokenizer {
 public:
  static constexpr size_t kMaxWord = 50;
  // A variable's value by its code.
  using Variables = std::function<std::string(uint16_t code)>;

  ScriptTokenizer(const ScriptKeywords& keywords, Variables variables)
      : keywords_(keywords), variables_(std::move(variables)) {}

  // The token at `pos` in `text` (a NUL or the text's end ends it);
  // `pos` moves past it. Comments ('#', ';', "--") run to the line's end.
  ScriptToken nextToken(std::string_view text, size_t& pos) const;

 private:
  const ScriptKeywords& keywords_;
  Variables variables_;
};

}  // namespace terminal
