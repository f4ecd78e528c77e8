#pragma once
// The coloured tab strip: white or grey tabs with a vertical gradient on the
// light background, pale edges and dividers. Its look flags are one value for
// all strips.

#include "ui/SkinTabCtrl.h"
#include "ui/TabColors.h"

class CColorTabCtrl : public CSkinTabCtrl {
 public:
  CColorTabCtrl() : CSkinTabCtrl(0) { m_bkColour = kLightBackground; }
  static void SetOwnerDrawStyle(bool enable, unsigned flags) { s_flags = enable ? flags : 0; }
  static unsigned LookFlags() { return s_flags; }

 protected:
  void DrawItem(wxDC& dc, const TabDrawItem& item) override;
  void PaintFrame(wxDC& dc, const ui::Rect& r) override;
  void PaintTabEdges(wxDC& dc, const TabDrawItem& item) override;
  COLORREF TabFillColor(bool selected) const override { return TabFillColorFor(s_flags, selected); }
  COLORREF TabTextColor(bool selected) const override;
  bool OwnerDrawn() const override { return m_drawStyle != 0 || s_flags != 0; }

 private:
  static unsigned s_flags;
};
