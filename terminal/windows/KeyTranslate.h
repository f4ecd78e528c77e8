#pragma once
// The PC keyboard as the terminal's keys: one table from wx key codes to the
// program's key codes and characters (Help is Insert, the keypad's Clear is
// Num Lock), Alt as Command and the Super (Windows) key as Option; Control
// stays Control. Typed characters become Mac Roman.

#include <wx/event.h>

#include <optional>

#include "terminal/keyboard/KeyMap.h"

namespace terminal {

// The Super (Windows) keys, which act as Option. Their state is followed
// from their own press and release: X servers need not map them to a
// modifier, and wx reports no Super modifier.
bool IsOptionKey(const wxKeyEvent& event);
// The modifiers of an event in the program's bits.
int KeyModifiers(const wxKeyEvent& event, bool optionDown);
// A key that is not a plain character (arrows, function, keypad, editing
// keys); nullopt for the keys whose character event carries them.
std::optional<KeyEvent> TranslateSpecialKey(const wxKeyEvent& event, bool optionDown);
// A character event; nullopt when Mac Roman has no such character.
std::optional<KeyEvent> TranslateCharacter(const wxKeyEvent& event, bool optionDown);

}  // namespace terminal
