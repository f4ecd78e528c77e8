#pragma once
// A hover button whose face is one of two pictures: the hover picture while
// the mouse is over it (moved by one pixel while pressed), else the normal one.

#include "ui/DibImage.h"
#include "ui/HoverButton.h"

class CImageButton : public CHoverButton {
 public:
  using CHoverButton::CHoverButton;
  CDibImage m_normalImage;
  CDibImage m_hoverImage;

 protected:
  void PaintFace(wxDC& dc, const wxRect& r) override;
  void PaintEdge(wxDC& dc, const wxRect& r) override { CHoverButton::PaintEdge(dc, r); }
};
