#pragma once
// Key presses in the terminal become bytes for the serial line: plain
// characters, control characters, VT100 cursor and keypad sequences,
// function-key strings (string list 1), the entry's backspace choice and
// macros. Nothing is written to the port here: every byte is queued for the
// paced sender with the entry's local echo.
//
// Keys arrive as the program's key events: a Mac Roman character, a key
// code from the table below (the window maps the PC keyboard onto it) and
// the modifier bits.

#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/resources/StringList.h"
#include "terminal/scrollback/Scrollback.h"

namespace terminal {

// Modifier bits of a key event.
constexpr int kCmdKey = 0x100;
constexpr int kShiftKey = 0x200;
constexpr int kOptionKey = 0x800;
constexpr int kControlKey = 0x1000;

// Key codes of the keys the mapping names.
enum KeyCode : int {
  kKeyReturn = 36,
  kKeyTab = 48,
  kKeyDelete = 51,
  kKeyEnterSmall = 52,
  kKeyEscape = 53,
  kKeyPadPoint = 65,
  kKeyPadStar = 67,
  kKeyPadPlus = 69,
  kKeyPadClear = 71,
  kKeyPadSlash = 75,
  kKeyPadEnter = 76,
  kKeyPadMinus = 78,
  kKeyPadEquals = 81,
  kKeyPad0 = 82,  // 0-7: 82-89, 8: 91, 9: 92
  kKeyPad8 = 91,
  kKeyPad9 = 92,
  kKeyF5 = 96,
  kKeyF6 = 97,
  kKeyF7 = 98,
  kKeyF3 = 99,
  kKeyF8 = 100,
  kKeyF9 = 101,
  kKeyF11 = 103,
  kKeyF13 = 105,
  kKeyF14 = 107,
  kKeyF10 = 109,
  kKeyF12 = 111,
  kKeyF15 = 113,
  kKeyHelp = 114,
  kKeyHome = 115,
  kKeyPageUp = 116,
  kKeyForwardDelete = 117,
  kKeyF4 = 118,
  kKeyEnd = 119,
  kKeyF2 = 120,
  kKeyPageDown = 121,
  kKeyF1 = 122,
  kKeyLeft = 123,
  kKeyRight = 124,
  kKeyDown = 125,
  kKeyUp = 126,
};

struct KeyEvent {
  uint8_t character = 0;
  int code = -1;
  int modifiers = 0;
};

// What the mapping needs of the rest of the program.
class IKeyTarget {
 public:
  virtual ~IKeyTarget() = default;
  // Queues bytes for the paced sender (flags: kSendEcho, kSendControl).
  virtual void QueueKeyBytes(std::string_view bytes, int16_t flags) = 0;
  virtual bool ScrollKey(Scrollback::Key key, bool option) = 0;
  // A key offered to the menus as a shortcut; true when a command took it.
  virtual bool MenuShortcut(const KeyEvent& /*key*/) { return false; }
  // Removes the selection, hides the mouse pointer until it moves and
  // returns the view to the live end; true when the view was scrolled back.
  virtual bool GoLive() = 0;
  // The byte 221 alone as a function-key string: a one-second pause, then
  // a break.
  virtual void PauseAndBreak() {}
  // Runs a script by name; false when it cannot be run.
  virtual bool RunScript(std::string_view /*name*/) { return false; }
};

// The state the mapping reads, filled by the program before each key.
struct KeyState {
  uint8_t backspaceChar = 8;
  uint8_t termFlags = 0;   // bit 2: keypad and paging keys are plain keys
  uint8_t textMode = 0;    // 1: ANSI
  bool localEcho = false;
  bool cursorKeyMode = false;
  bool applicationKeypad = false;
  bool newlineMode = false;
  uint8_t keyOptions = 0;  // bits 0-1: the Command-key choice
  int keyboardType = 3;
};

class KeyMap {
 public:
  explicit KeyMap(IKeyTarget& target) : target_(target) {}

  KeyState& state() { return state_; }
  void setFunctionKeys(StringList list) { functionKeys_ = std::move(list); }
  const StringList& functionKeys() const { return functionKeys_; }

  // Applied to Command keys first; false when the key stays a menu shortcut
  // (the choice is 0).
  bool commandKey(KeyEvent& key);
  void keyPress(uint8_t c, int code, int modifiers);
  bool scrollKeyCheck(uint8_t c, int code, int modifiers);

  // Macro n (1-10, 0 = 10) of a macro set: title 2n - 1, text 2n.
  void runMacro(const StringList& macros, int n);
  // The Macros menu's titles for items 5 onwards: one per pair, a missing
  // title becomes the macro's digit.
  static StringList MacroTitles(const StringList& macros);

  void sendKeyByte(uint8_t c);
  void sendKeyString(std::string_view text, int16_t flags = -1);
  void sendSS3(char letter);
  void sendCSI(int first, int second, char final);

  bool pendingEsc() const { return pendingEsc_; }

 private:
  int16_t EchoFlag() const;
  bool SendListItem(int item);

  IKeyTarget& target_;
  KeyState state_;
  StringList functionKeys_;
  bool pendingEsc_ = false;
};

}  // namespace terminal
