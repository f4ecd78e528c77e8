/*
 * Turns wx key events into KeyEvent values holding a character byte, a key code and modifier bits.
 * Special keys are looked up in a table by wx key code, while typed characters are converted from
 * Unicode to Mac Roman and carry the code -1. Both paths take the modifiers from KeyModifiers,
 * where the Option state is handed in by the caller and the others are read from the event.
 */
#include "terminal/windows/KeyTranslate.h"


#include "terminal/mac/PString.h"

namespace terminal {

namespace {
struct SpecialKey {
  int wx;
  uint8_t character;
  int code;
};
// The function keys share character 16, so only the code tells them apart. The keypad digits 0 to
// 7 are counted up from kKeyPad0, but 8 and 9 use constants of their own instead of the sum.
constexpr SpecialKey kSpecialKeys[] = {
    {WXK_BACK, 8, kKeyDelete},
    {WXK_DELETE, 127, kKeyForwardDelete},
    {WXK_RETURN, 13, kKeyReturn},
    {WXK_NUMPAD_ENTER, 3, kKeyPadEnter},
    {WXK_ESCAPE, 27, kKeyEscape},
    {WXK_TAB, 9, kKeyTab},
    {WXK_LEFT, 28, kKeyLeft},
    {WXK_RIGHT, 29, kKeyRight},
    {WXK_UP, 30, kKeyUp},
    {WXK_DOWN, 31, kKeyDown},
    {WXK_HOME, 1, kKeyHome},
    {WXK_END, 4, kKeyEnd},
    {WXK_PAGEUP, 11, kKeyPageUp},
    {WXK_PAGEDOWN, 12, kKeyPageDown},
    {WXK_INSERT, 5, kKeyHelp},
    {WXK_F1, 16, kKeyF1},
    {WXK_F2, 16, kKeyF2},
    {WXK_F3, 16, kKeyF3},
    {WXK_F4, 16, kKeyF4},
    {WXK_F5, 16, kKeyF5},
    {WXK_F6, 16, kKeyF6},
    {WXK_F7, 16, kKeyF7},
    {WXK_F8, 16, kKeyF8},
    {WXK_F9, 16, kKeyF9},
    {WXK_F10, 16, kKeyF10},
    {WXK_F11, 16, kKeyF11},
    {WXK_F12, 16, kKeyF12},
    {WXK_F13, 16, kKeyF13},
    {WXK_F14, 16, kKeyF14},
    {WXK_F15, 16, kKeyF15},
    {WXK_NUMLOCK, 27, kKeyPadClear},
    {WXK_NUMPAD_DECIMAL, '.', kKeyPadPoint},
    {WXK_NUMPAD_DELETE, '.', kKeyPadPoint},
    {WXK_NUMPAD_MULTIPLY, '*', kKeyPadStar},
    {WXK_NUMPAD_ADD, '+', kKeyPadPlus},
    {WXK_NUMPAD_SUBTRACT, '-', kKeyPadMinus},
    {WXK_NUMPAD_DIVIDE, '/', kKeyPadSlash},
    {WXK_NUMPAD_EQUAL, '=', kKeyPadEquals},
    // The keypad's digits, with Num Lock on and off.
    {WXK_NUMPAD0, '0', kKeyPad0},      {WXK_NUMPAD_INSERT, '0', kKeyPad0},
    {WXK_NUMPAD1, '1', kKeyPad0 + 1},  {WXK_NUMPAD_END, '1', kKeyPad0 + 1},
    {WXK_NUMPAD2, '2', kKeyPad0 + 2},  {WXK_NUMPAD_DOWN, '2', kKeyPad0 + 2},
    {WXK_NUMPAD3, '3', kKeyPad0 + 3},  {WXK_NUMPAD_PAGEDOWN, '3', kKeyPad0 + 3},
    {WXK_NUMPAD4, '4', kKeyPad0 + 4},  {WXK_NUMPAD_LEFT, '4', kKeyPad0 + 4},
    {WXK_NUMPAD5, '5', kKeyPad0 + 5},  {WXK_NUMPAD_BEGIN, '5', kKeyPad0 + 5},
    {WXK_NUMPAD6, '6', kKeyPad0 + 6},  {WXK_NUMPAD_RIGHT, '6', kKeyPad0 + 6},
    {WXK_NUMPAD7, '7', kKeyPad0 + 7},  {WXK_NUMPAD_HOME, '7', kKeyPad0 + 7},
    {WXK_NUMPAD8, '8', kKeyPad8},      {WXK_NUMPAD_UP, '8', kKeyPad8},
    {WXK_NUMPAD9, '9', kKeyPad9},      {WXK_NUMPAD_PAGEUP, '9', kKeyPad9},
};
}  // namespace

bool IsOptionKey(const wxKeyEvent& event) {
  // The keysyms Super_L and Super_R.
  const unsigned keysym = event.GetRawKeyCode();
  // Either test is enough: the raw keysym still identifies the key when the wx key code is
  // something else.
  return event.GetKeyCode() == WXK_WINDOWS_LEFT || event.GetKeyCode() == WXK_WINDOWS_RIGHT || keysym == 0xFFEB ||
         keysym == 0xFFEC;
}

int KeyModifiers(const wxKeyEvent& event, bool optionDown) {
  int m = optionDown ? kOptionKey : 0;
  if (event.AltDown()) m |= kCmdKey;
  if (event.ShiftDown()) m |= kShiftKey;
  if (event.RawControlDown()) m |= kControlKey;
  return m;
}

std::optional<KeyEvent> TranslateSpecialKey(const wxKeyEvent& event, bool optionDown) {
  const int code = event.GetKeyCode();
  for (const SpecialKey& k : kSpecialKeys) {
    if (k.wx == code) return KeyEvent{k.character, k.code, KeyModifiers(event, optionDown)};
  }
  return std::nullopt;
}

std::optional<KeyEvent> TranslateCharacter(const wxKeyEvent& event, bool optionDown) {
  wxChar ch = event.GetUnicodeKey();
  if (ch == WXK_NONE) return std::nullopt;
  const int modifiers = KeyModifiers(event, optionDown);
  // Control with a letter arrives as the control character; keep it.
  if (ch < 128) return KeyEvent{static_cast<uint8_t>(ch), -1, modifiers};
  // Beyond ASCII the character must fit in one Mac Roman byte: e with an acute accent, U+00E9,
  // becomes 0x8E.
  const std::string mac = Utf8ToMacRoman(wxString(ch).utf8_string());
  // A question mark here stands for a character with no Mac Roman form; one that was really typed
  // is ASCII and has already returned above.
  if (mac.size() != 1 || mac[0] == '?') return std::nullopt;
  return KeyEvent{static_cast<uint8_t>(mac[0]), -1, modifiers};
}

}  // namespace terminal
