/*
 * Turns a key press into bytes for the sender by taking it through an ordered list of rules, where
 * an earlier rule can hide a later one. A Command key goes through commandKey first, which either
 * leaves it to the menus or rewrites the event for keyPress; the ESC prefix it may ask for waits
 * in pendingEsc_ until then. Strings, cursor and keypad sequences and macros all leave through
 * sendKeyString, single characters through sendKeyByte, both with the echo flag of the current
 * state.
 */
#include "terminal/keyboard/KeyMap.h"

#include "terminal/sending/SendQueue.h"

namespace terminal {

namespace {
constexpr uint8_t kPlainKeypad = 0x04;  // termFlags bit 2
constexpr uint8_t kPauseBreakByte = 221;
constexpr uint8_t kScriptMark = 0xA8;

// Function keys by key code and their string list 1 item (rule 11).
struct FunctionKey {
  int code;
  int item;
};
constexpr FunctionKey kFunctionKeys[] = {
    {kKeyF5, 5},    {kKeyF6, 6},          {kKeyF7, 7},           {kKeyF3, 3},
    {kKeyF8, 8},    {kKeyF9, 9},          {kKeyF11, 11},         {kKeyF13, 13},
    {kKeyF14, 14},  {kKeyF10, 10},        {kKeyF12, 12},         {kKeyF15, 15},
    {kKeyHelp, 21}, {kKeyHome, 22},       {kKeyPageUp, 23},      {kKeyForwardDelete, 24},
    {kKeyF4, 4},    {kKeyEnd, 25},        {kKeyF2, 2},           {kKeyPageDown, 26},
    {kKeyF1, 1},
};

// Control-C is character 3 as well, so the key code must confirm an Enter key; otherwise rule 12
// would turn Control-C into a CR.
bool IsEnter(uint8_t c, int code) { return c == 3 && (code == kKeyPadEnter || code == kKeyEnterSmall); }
}  // namespace

int16_t KeyMap::EchoFlag() const { return state_.localEcho ? kSendEcho : 0; }

void KeyMap::sendKeyByte(uint8_t c) {
  target_.QueueKeyBytes(std::string_view(reinterpret_cast<const char*>(&c), 1), EchoFlag());
}

void KeyMap::sendKeyString(std::string_view text, int16_t flags) {
  if (text.empty()) return;
  // Negative flags ask for the defaults. Only the first byte decides on kSendControl, so a
  // sequence starting with ESC (27) gets it.
  if (flags < 0) flags = static_cast<int16_t>(EchoFlag() | (static_cast<uint8_t>(text[0]) < 32 ? kSendControl : 0));
  target_.QueueKeyBytes(text, flags);
}

void KeyMap::sendSS3(char letter) {
  const char seq[3] = {27, 'O', letter};
  sendKeyString(std::string_view(seq, 3));
}

// A negative number is left out: (-1, -1, 'A') gives ESC [ A, and (5, 3, 'H') gives ESC [ 5 ; 3 H.
void KeyMap::sendCSI(int first, int second, char final) {
  std::string seq = "\x1b[";
  if (first >= 0) seq += std::to_string(first);
  if (second >= 0) {
    seq += ';';
    seq += std::to_string(second);
  }
  seq.push_back(final);
  sendKeyString(seq);
}

bool KeyMap::SendListItem(int item) {
  const std::string text = GetItem(functionKeys_, item);
  // False lets the arrow rule fall back to its standard sequence.
  if (text.empty()) return false;
  if (text.size() == 1 && static_cast<uint8_t>(text[0]) == kPauseBreakByte) {
    target_.PauseAndBreak();
    return true;
  }
  sendKeyString(text);
  return true;
}

bool KeyMap::commandKey(KeyEvent& key) {
  if (!(key.modifiers & kCmdKey)) return true;
  const int choice = state_.keyOptions & 3;
  if (choice == 0) return false;
  uint8_t c = key.character;
  // Choice 1 makes Command act as Control: '5' gives 29, and 'c' (0x63) keeps its low five bits
  // and gives 3.
  if (choice == 1) {
    if (c == ' ' || c == '2') c = 0;
    else if (c >= '3' && c <= '7') c = static_cast<uint8_t>(27 + (c - '3'));
    else c &= 0x1F;
    // The Control bit also keeps rule 8 from taking a resulting 28 to 31 for an arrow.
    key.modifiers = (key.modifiers & ~kCmdKey) | kControlKey;
    key.character = c;
    return true;
  }
  key.modifiers &= ~kCmdKey;
  // Lowered first and raised again only for Shift, so the case the event came with does not
  // matter.
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
  if (c >= 'a' && c <= 'z' && (key.modifiers & kShiftKey)) c = static_cast<uint8_t>(c - 32);
  // Choice 3 has keyPress send ESC ahead of the character; choice 2 sets the top bit, so 'a'
  // (0x61) becomes 0xE1.
  if (choice == 3) pendingEsc_ = true;
  else c |= 0x80;
  key.character = c;
  return true;
}

// True means the key is used up and keyPress stops; on false it goes on to the later rules.
bool KeyMap::scrollKeyCheck(uint8_t /*c*/, int code, int modifiers) {
  const bool option = modifiers & kOptionKey;
  switch (code) {
    case kKeyHome: return target_.ScrollKey(Scrollback::Key::kHome, option);
    case kKeyEnd: return target_.ScrollKey(Scrollback::Key::kEnd, option);
    case kKeyPageUp: return target_.ScrollKey(Scrollback::Key::kPageUp, option);
    case kKeyPageDown: return target_.ScrollKey(Scrollback::Key::kPageDown, option);
    default: break;
  }
  if (modifiers & kCmdKey) {
    if (code == kKeyUp) return target_.ScrollKey(Scrollback::Key::kUp, option);
    if (code == kKeyDown) return target_.ScrollKey(Scrollback::Key::kDown, option);
    if (code == kKeyLeft || code == kKeyRight) return true;  // swallowed
  }
  return false;
}

void KeyMap::keyPress(uint8_t c, int code, int modifiers) {
  // 1. F1-F4 as the function-key character.
  if (c == 16) {
    int item = 0;
    if (code == kKeyF1) item = 1;
    else if (code == kKeyF2) item = 2;
    else if (code == kKeyF3) item = 3;
    else if (code == kKeyF4) item = 4;
    if (item != 0) {
      // A key without a string is offered to the menus, and the press ends whether or not a
      // command takes it.
      if (GetItem(functionKeys_, item).empty()) {
        target_.MenuShortcut(KeyEvent{c, code, modifiers});
        return;
      }
      target_.GoLive();
      SendListItem(item);
      return;
    }
  }
  // 2. Paging keys with Shift or Option (or always with the plain-keypad flag).
  if (code > kKeyHelp && ((modifiers & (kShiftKey | kOptionKey)) || (state_.termFlags & kPlainKeypad))) {
    if (scrollKeyCheck(c, code, modifiers)) return;
  }
  // 3. Back to the live view; a space there does nothing else.
  if (target_.GoLive() && c == ' ') return;
  // 4.
  if (pendingEsc_) {
    pendingEsc_ = false;
    sendKeyByte(27);
  }
  // 5.
  if (code == 0) {
    // Leaves before the rules below, so even a 13 gets no line feed here in newline mode.
    sendKeyByte(c);
    return;
  }
  // 6. Delete.
  if (c == 8 && code == kKeyDelete) {
    uint8_t b = state_.backspaceChar;
    if (modifiers & kOptionKey) b = b == 8 ? 127 : 8;
    sendKeyByte(b);
    return;
  }
  // 7. Control with space and digits.
  if (modifiers & kControlKey) {
    if (c == ' ' || c == '2') {
      sendKeyByte(0);
      return;
    }
    if (c >= '3' && c <= '7') {
      sendKeyByte(static_cast<uint8_t>(27 + (c - '3')));
      return;
    }
  }
  // 8. Arrows.
  if (c >= 28 && c <= 31 && (code == 24 || code >= 30) && !(modifiers & kControlKey)) {
    static constexpr char kLetters[] = {'D', 'C', 'A', 'B'};
    static constexpr int kAnsiItems[] = {30, 29, 27, 28};
    const int i = c - 28;
    if (state_.textMode == 1 && SendListItem(kAnsiItems[i])) return;
    if (state_.cursorKeyMode) sendSS3(kLetters[i]);
    else sendCSI(-1, -1, kLetters[i]);
    return;
  }
  // Codes above 64 take in function keys too; rule 9 then goes by the character, and a key without
  // a letter moves on.
  const bool keypad = (code > 64 || code == kKeyEnterSmall) && !(state_.termFlags & kPlainKeypad);
  // 9. Application keypad.
  if (state_.applicationKeypad && keypad) {
    char letter = 0;
    if (IsEnter(c, code)) letter = 'M';
    else if (c == '+') letter = state_.keyboardType == 5 ? 'm' : 'l';
    else if (c == '-') letter = state_.keyboardType == 5 ? 'l' : 'm';
    else if (c == '.') letter = 'n';
    else if (c >= '0' && c <= '9') letter = static_cast<char>('p' + (c - '0'));
    if (letter != 0) {
      sendSS3(letter);
      return;
    }
  }
  // 10. PF1-PF4.
  if (code > 64 && !(state_.termFlags & kPlainKeypad)) {
    char letter = 0;
    if (c == 27 && code == kKeyPadClear) letter = 'P';
    else if (c == '=') letter = 'Q';
    else if (c == '/') letter = 'R';
    else if (c == '*') letter = 'S';
    if (letter != 0) {
      sendSS3(letter);
      return;
    }
  }
  // 11. Function keys by key code.
  for (const FunctionKey& f : kFunctionKeys) {
    if (f.code == code) {
      // The press ends even when the string is empty, so the key's own character is not sent.
      SendListItem(f.item);
      return;
    }
  }
  // 12. The character.
  if (IsEnter(c, code)) c = 13;
  sendKeyByte(c);
  if (c == 13 && state_.newlineMode) sendKeyByte(10);
}

void KeyMap::runMacro(const StringList& macros, int n) {
  // Key 0 stands for the tenth macro, whose text is item 20.
  if (n == 0) n = 10;
  const std::string text = GetItem(macros, 2 * n);
  if (text.size() > 1 && static_cast<uint8_t>(text[0]) == kScriptMark) {
    // When the script cannot be run, the text is sent as it stands, mark included.
    if (target_.RunScript(std::string_view(text).substr(1))) return;
  }
  if (text.empty()) return;
  target_.GoLive();
  sendKeyString(text, static_cast<int16_t>(EchoFlag() | (static_cast<uint8_t>(text[0]) < 32 ? kSendControl : 0)));
}

StringList KeyMap::MacroTitles(const StringList& macros) {
  StringList titles;
  // Rounds up, so a last title without a text counts as well: 5 items give 3 titles.
  const size_t pairs = (macros.size() + 1) / 2;
  for (size_t i = 0; i < pairs; ++i) {
    std::string title = GetItem(macros, static_cast<int>(2 * i + 1));
    // Indexes 0 to 8 give '1' to '9', and 9 gives '0', the number runMacro takes for the tenth.
    if (title.empty() && i < 10) title = std::string(1, static_cast<char>(i == 9 ? '0' : '1' + i));
    titles.push_back(title);
  }
  return titles;
}

}  // namespace terminal
