/*
 * Keeps two flags, hover and pressed, and answers each event with bits for the window to carry
 * out; it touches no window itself.
 */
#include "ui/SkinButtonState.h"

unsigned CSkinButtonState::OnMouseMove(bool inside) {
  unsigned a = kNone;
  if (inside) {
    if (!m_hover) a |= kInvalidate;
    m_hover = true;
    // Requested on every inside move; the caller skips it when the capture is already held.
    a |= kCapture;
  } else if (m_hover) {
    m_hover = false;
    a |= kInvalidate;
    // A pressed button keeps the capture, so a release outside still arrives and ends the press
    // without a click.
    if (!m_pressed) a |= kRelease;
  }
  return a;
}

unsigned CSkinButtonState::OnButtonDown() {
  m_pressed = true;
  m_hover = true;
  return kInvalidate;
}

unsigned CSkinButtonState::OnButtonUp() {
  unsigned a = kRelease | kInvalidate;
  if (m_hover && m_pressed) {
    // The capture goes with the click, so hover is dropped too; the next move inside sets both
    // again.
    m_hover = false;
    m_pressed = false;
    return a | kClick;
  }
  m_pressed = false;
  return a;
}

unsigned CSkinButtonState::OnDoubleClick() {
  if (!m_pressed) return kNone;
  m_pressed = false;
  return kInvalidate;
}

int CSkinButtonState::DrawState(bool enabled, bool focused) const {
  // The first match wins: disabled hides everything else, and hover hides focus.
  if (!enabled) return kDrawDisabled;
  if (m_hover && m_pressed) return kDrawPressed;
  if (m_hover) return kDrawHover;
  if (focused) return kDrawFocus;
  return kDrawNormal;
}
