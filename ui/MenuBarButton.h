#pragma once
// A button of the menu bar: drawn pressed while its drop-down is open,
// with the flat border when pressed or under the mouse, and no icons.

#include "ui/HoverButton.h"

class CMenuBarButton : public CHoverButton {
 public:
  using CHoverButton::CHoverButton;
  virtual void SetMenuOpen(bool open) {
    m_menuOpen = open;
    Refresh();
  }
  bool IsMenuOpen() const { return m_menuOpen; }
  void DrawItem(wxDC& dc) override;

 private:
  bool m_menuOpen = false;
};
