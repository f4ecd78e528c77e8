/*
 * Works out the two colours and the face of a cell from its pen and the settings. LookOf takes one
 * of three routes: ANSI colour, other colour, or the basic colours; DefaultLook covers text that
 * has no pen. Indices pass through maps or masks before the basic colours are read, so odd
 * settings bytes still give a colour.
 */
#include "terminal/session/Palette.h"

#include <utility>

namespace terminal {

Rgb BasicColour(int index) {
  static constexpr Rgb kBasic[8] = {{0, 0, 0},     {205, 0, 0},   {0, 205, 0},   {205, 205, 0},
                                    {0, 0, 238},   {205, 0, 205}, {0, 205, 205}, {255, 255, 255}};
  return kBasic[index & 7];
}

Rgb PaletteSlot(const PrefsRec& prefs, int slot) {
  // Each colour part is reduced to its high byte, so 0xCDCD becomes 205.
  return Rgb{static_cast<uint8_t>(prefs.colour(slot, 0) >> 8), static_cast<uint8_t>(prefs.colour(slot, 1) >> 8),
             static_cast<uint8_t>(prefs.colour(slot, 2) >> 8)};
}

namespace {
int MapEntry(const PrefsRec& prefs, size_t offset, int index) {
  // The maps hold the characters '0' to '7'. Another byte leaves the index as it is, so an unset
  // map changes nothing.
  const uint8_t v = prefs.bytes[offset + (index & 7)];
  return v >= '0' && v <= '7' ? v - '0' : index & 7;
}
// Takes the digit '3' and the plain value 3 alike; a value such as 9 gives the fallback.
int BasicDefault(uint8_t v, int fallback) { return v >= '0' && v <= '7' ? v - '0' : (v <= 7 ? v : fallback); }
}  // namespace

CellLook DefaultLook(const PrefsRec& prefs, bool monochrome) {
  CellLook look;
  if (!monochrome && prefs.colourOn()) {
    look.fore = PaletteSlot(prefs, 0);
    look.back = PaletteSlot(prefs, 1);
  } else {
    look.fore = BasicColour(BasicDefault(prefs.defaultFore(), 0));
    look.back = BasicColour(BasicDefault(prefs.defaultBack(), 7));
  }
  return look;
}

CellLook LookOf(const Pen& pen, const PrefsRec& prefs, int textMode, bool monochrome) {
  const bool colour = !monochrome && prefs.colourOn();
  const bool ansi = colour && textMode == 1;
  const bool plainFore = pen.fore == Pen::kDefaultColour;
  const bool plainBack = pen.back == Pen::kDefaultColour;
  const bool reverse = pen.face & Pen::kReverse;
  CellLook look;
  look.underline = pen.face & Pen::kUnderline;
  if (ansi) {
    // White on black unless set; bold is the bright form; reverse is the
    // basic black on white.
    const int index = plainFore ? 7 : pen.fore;
    look.fore = PaletteSlot(prefs, pen.bright ? 10 + (plainFore ? 0 : index) : 2 + index);
    look.back = PaletteSlot(prefs, plainBack ? 2 : 2 + pen.back);
    if (reverse) {
      look.fore = BasicColour(MapEntry(prefs, PrefsRec::k_foreMap, 0));
      look.back = BasicColour(MapEntry(prefs, PrefsRec::k_backMap, 7));
    }
    return look;
  }
  // Reached only outside ANSI mode, where bold stays a face; the ANSI route returned above without
  // setting it.
  look.bold = pen.face & Pen::kBold;
  if (colour) {
    look.fore = plainFore ? PaletteSlot(prefs, 0) : PaletteSlot(prefs, 2 + pen.bright + pen.fore);
    look.back = plainBack ? PaletteSlot(prefs, 1) : PaletteSlot(prefs, 2 + pen.back);
  } else {
    look.fore = plainFore ? BasicColour(BasicDefault(prefs.defaultFore(), 0))
                          : BasicColour(MapEntry(prefs, PrefsRec::k_foreMap, pen.fore));
    look.back = plainBack ? BasicColour(BasicDefault(prefs.defaultBack(), 7))
                          : BasicColour(MapEntry(prefs, PrefsRec::k_backMap, pen.back));
  }
  // Swapped after both colours are settled, so default colours are reversed as well as set ones.
  if (reverse) std::swap(look.fore, look.back);
  return look;
}

}  // namespace terminal
