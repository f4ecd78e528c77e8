// The keyboard mapping: key events in, queued bytes out.

#include <gtest/gtest.h>

#include "terminal/keyboard/KeyMap.h"
#include "terminal/sending/SendQueue.h"

namespace terminal::test {
namespace {

// Records what the key map asks for. scrolledBack and scriptRuns work the other way: a test sets
// them to choose what the target answers.
struct Target : IKeyTarget {
  std::string sent;
  std::vector<int16_t> flags;
  std::vector<std::string> log;
  bool scrolledBack = false;
  bool scriptRuns = false;
  void QueueKeyBytes(std::string_view b, int16_t f) override {
    sent.append(b);
    flags.push_back(f);
  }
  bool ScrollKey(Scrollback::Key key, bool option) override {
    log.push_back("scroll" + std::to_string(static_cast<int>(key)) + (option ? "+opt" : ""));
    return true;
  }
  bool MenuShortcut(const KeyEvent& k) override {
    log.push_back("menu" + std::to_string(k.code));
    return true;
  }
  // Reports the old state and clears it, so the first space only returns to the live screen and
  // the second one is sent.
  bool GoLive() override {
    const bool was = scrolledBack;
    scrolledBack = false;
    return was;
  }
  void PauseAndBreak() override { log.push_back("pause-break"); }
  bool RunScript(std::string_view name) override {
    log.push_back("script " + std::string(name));
    return scriptRuns;
  }
};

// Slots not set here stay empty on purpose; they test what a key does without an item, such as F3
// becoming a menu shortcut.
StringList FunctionKeys() {
  StringList list(30);
  list[0] = "\x1bOP";         // F1
  list[1] = "\x1bOQ";         // F2
  list[4] = "F5!";            // F5
  list[20] = "help";          // Help
  list[21] = std::string(1, static_cast<char>(221));  // Home: pause and break
  list[26] = "\x1b[ansiA";    // ANSI up
  return list;
}

// Code -1 marks a key that is known by its character alone. The last three members mirror the
// map's state and default to the plain modes.
struct KeyCase {
  const char* name;
  uint8_t c;
  int code;
  int modifiers;
  std::string expect;
  bool cursorKeys = false, appKeypad = false;
  uint8_t textMode = 0;
};

TEST(KeyMap, KeysBecomeTheirBytes) {
  // Control with 3 to 7 gives 0x1B to 0x1F, that is the digit less 24: '3' is 51 and becomes 27.
  // In application mode a keypad key sends ESC O and its character plus 0x40, so '7' (0x37)
  // becomes 'w' (0x77). Keypad Clear and slash send their ESC O sequences even in numeric mode.
  const std::vector<KeyCase> cases = {
      {"letter", 'a', -1, 0, "a"},
      {"Delete", 8, kKeyDelete, 0, "\x08"},
      {"Option-Delete", 8, kKeyDelete, kOptionKey, "\x7f"},
      {"Control-3", '3', -1, kControlKey, "\x1b"},
      {"Control-7", '7', -1, kControlKey, "\x1f"},
      {"Control-space", ' ', -1, kControlKey, std::string(1, '\0')},
      {"Control-2", '2', -1, kControlKey, std::string(1, '\0')},
      {"Control-A", 1, -1, kControlKey, "\x01"},
      {"up", 30, kKeyUp, 0, "\x1b[A"},
      {"up after CSI ?1h", 30, kKeyUp, 0, "\x1bOA", true},
      {"left", 28, kKeyLeft, 0, "\x1b[D"},
      {"down, cursor keys", 31, kKeyDown, 0, "\x1bOB", true},
      {"up in ANSI mode", 30, kKeyUp, 0, "\x1b[ansiA", false, false, 1},
      {"right in ANSI mode, empty item", 29, kKeyRight, 0, "\x1b[C", false, false, 1},
      {"F1", 16, kKeyF1, 0, "\x1bOP"},
      {"F5", 16, kKeyF5, 0, "F5!"},
      {"Help (Insert)", 5, kKeyHelp, 0, "help"},
      {"keypad 7, numeric", '7', kKeyPad0 + 7, 0, "7"},
      {"keypad 7, application", '7', kKeyPad0 + 7, 0, "\x1bOw", false, true},
      {"keypad Enter, application", 3, kKeyPadEnter, 0, "\x1bOM", false, true},
      {"keypad Enter, numeric", 3, kKeyPadEnter, 0, "\r"},
      {"keypad minus, application", '-', kKeyPadMinus, 0, "\x1bOm", false, true},
      {"keypad point, application", '.', kKeyPadPoint, 0, "\x1bOn", false, true},
      {"keypad Clear (Num Lock)", 27, kKeyPadClear, 0, "\x1bOP"},
      {"keypad slash", '/', kKeyPadSlash, 0, "\x1bOR"},
      {"Return", 13, kKeyReturn, 0, "\r"},
      {"Escape", 27, kKeyEscape, 0, "\x1b"},
      {"code 0", 'q', 0, kControlKey, "q"},
  };
  for (const KeyCase& k : cases) {
    Target t;
    KeyMap map(t);
    map.setFunctionKeys(FunctionKeys());
    map.state().cursorKeyMode = k.cursorKeys;
    map.state().applicationKeypad = k.appKeypad;
    map.state().textMode = k.textMode;
    map.keyPress(k.c, k.code, k.modifiers);
    EXPECT_EQ(t.sent, k.expect) << k.name;
  }
}

TEST(KeyMap, EntrySettingsShapeTheBytes) {
  Target t;
  KeyMap map(t);
  map.state().backspaceChar = 127;
  // With 127 as the backspace character the two keys swap: Delete sends 7F and Option-Delete sends
  // 08.
  map.keyPress(8, kKeyDelete, 0);
  map.keyPress(8, kKeyDelete, kOptionKey);
  map.state().newlineMode = true;
  map.keyPress(13, kKeyReturn, 0);
  EXPECT_EQ(t.sent, "\x7f\x08\r\n");
  map.state().localEcho = true;
  map.keyPress('x', -1, 0);
  EXPECT_EQ(t.flags.back(), kSendEcho);
  map.keyPress(30, kKeyUp, 0);
  // The arrow's escape sequence carries the control flag on top of the echo flag, which the plain
  // letter has alone.
  EXPECT_EQ(t.flags.back(), kSendEcho | kSendControl);
}

TEST(KeyMap, PagingKeysScrollAndSpaceOnlyReturnsToLive) {
  Target t;
  KeyMap map(t);
  map.setFunctionKeys(FunctionKeys());
  // With Shift or Option held, these keys scroll and queue nothing. The logged number is the value
  // of the Scrollback key.
  map.keyPress(11, kKeyPageUp, kShiftKey);
  map.keyPress(1, kKeyHome, kOptionKey);
  EXPECT_EQ(t.log, (std::vector<std::string>{"scroll4", "scroll2+opt"}));
  EXPECT_EQ(t.sent, "");
  t.scrolledBack = true;
  map.keyPress(' ', -1, 0);
  EXPECT_EQ(t.sent, "");
  map.keyPress(' ', -1, 0);
  EXPECT_EQ(t.sent, " ");
  // Home alone sends its item: the pause byte pauses and breaks.
  map.keyPress(1, kKeyHome, 0);
  EXPECT_EQ(t.log.back(), "pause-break");
  // F3 with an empty item is a menu shortcut.
  map.keyPress(16, kKeyF3, 0);
  EXPECT_EQ(t.log.back(), "menu" + std::to_string(kKeyF3));
}

// Each option value gives the Command key another role: 1 acts as Control ('c' AND 0x1F is 3), 2
// sets the top bit (0x61 becomes 0xE1, or 0xC1 with Shift), 3 puts ESC in front and 0 leaves the
// key to the menus.
TEST(KeyMap, CommandKeyChoices) {
  struct Case {
    uint8_t options;
    uint8_t c;
    int modifiers;
    std::string expect;
  };
  for (const Case& k : std::vector<Case>{
           {2, 'a', kCmdKey, "\xe1"},
           {2, 'a', kCmdKey | kShiftKey, "\xc1"},
           {3, 'a', kCmdKey, "\x1b" "a"},
           {1, 'c', kCmdKey, "\x03"},
           {1, '3', kCmdKey, "\x1b"},
           {1, ' ', kCmdKey, std::string(1, '\0')},
       }) {
    Target t;
    KeyMap map(t);
    map.state().keyOptions = k.options;
    KeyEvent e{k.c, -1, k.modifiers};
    // commandKey rewrites the event in place and removes the Command modifier; the changed event
    // then has to go through keyPress, which does the sending.
    ASSERT_TRUE(map.commandKey(e));
    EXPECT_FALSE(e.modifiers & kCmdKey);
    map.keyPress(e.character, e.code, e.modifiers);
    EXPECT_EQ(t.sent, k.expect) << int(k.options) << " " << k.c;
  }
  Target t;
  KeyMap map(t);
  KeyEvent e{'q', -1, kCmdKey};
  EXPECT_FALSE(map.commandKey(e));  // choice 0: a menu shortcut
}

TEST(KeyMap, MacrosRunScriptsOrSendTheirText) {
  // Titles and texts alternate, so macro n has its text at index 2n - 1: macro 2 uses index 3. A
  // text that begins with byte 0xA8 names a script.
  StringList macros = {"Dial", "ATDT123\r", "Script", "\xA8login", "", "\x1b[H"};
  Target t;
  KeyMap map(t);
  map.runMacro(macros, 1);
  EXPECT_EQ(t.sent, "ATDT123\r");
  t.sent.clear();
  map.runMacro(macros, 2);  // the script cannot run: the text goes out
  EXPECT_EQ(t.log.back(), "script login");
  EXPECT_EQ(t.sent, "\xA8login");
  t.sent.clear();
  t.scriptRuns = true;
  map.runMacro(macros, 2);
  EXPECT_EQ(t.sent, "");
  map.runMacro(macros, 3);
  // The text holds an ESC, so it is queued with the control flag.
  EXPECT_EQ(t.flags.back(), kSendControl);
  // A macro without a title is listed by its number, here "3".
  EXPECT_EQ(KeyMap::MacroTitles(macros), (StringList{"Dial", "Script", "3"}));
}

}  // namespace
}  // namespace terminal::test
