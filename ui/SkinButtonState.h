#pragma once
// Mouse and key state of a skinned push button: hover while the pointer is
// over the button's shape (the button then holds the mouse capture), pressed
// from button-down, and a click on button-up while both are set.

#include "ui/SkinPieces.h"

class CSkinButtonState {
 public:
  enum Action : unsigned {
    kNone = 0,
    kInvalidate = 1,  // repaint the button
    kCapture = 2,     // take the mouse capture
    kRelease = 4,     // release the mouse capture
    kClick = 8,       // send the click to the parent
  };

  unsigned OnMouseMove(bool insideShape);
  unsigned OnButtonDown();
  unsigned OnButtonUp();
  // A double click on a push button counts once: the press that opened the
  // double click is dropped, so its release makes no second click.
  unsigned OnDoubleClick();
  unsigned OnKillFocus() { return kRelease; }

  int DrawState(bool enabled, bool focused) const;
  bool Hover() const { return m_hover; }
  bool Pressed() const { return m_pressed; }

 private:
  bool m_hover = false;
  bool m_pressed = false;
};
