#pragma once
// The colours a cell is drawn in, from its pen and the settings: the
// palette of `PrefsRec` (slot 0 text, 1 background, 2-9 the ANSI colours,
// 10-17 their bright forms) in ANSI colour mode (colour on and text mode
// 1), the default colours with the ANSI foreground and background indices
// otherwise, and the eight basic colours (`defaultFore`, `defaultBack`,
// `foreMap`, `backMap`) when drawing without colour.

#include <cstdint>

#include "terminal/emulator/ScreenStore.h"
#include "terminal/settings/PrefsRec.h"

namespace terminal {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct CellLook {
  Rgb fore, back;
  bool bold = false;
  bool underline = false;
};

// The eight basic colours (black, red, green, yellow, blue, magenta, cyan, white).
Rgb BasicColour(int index);
Rgb PaletteSlot(const PrefsRec& prefs, int slot);

CellLook LookOf(const Pen& pen, const PrefsRec& prefs, int textMode, bool monochrome);
// The look of text drawn in the default colours (scroll-back lines).
CellLook DefaultLook(const PrefsRec& prefs, bool monochrome);

}  // namespace terminal
