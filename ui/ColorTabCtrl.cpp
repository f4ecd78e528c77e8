/*
 * Paints the tabs of the coloured strip and the frame around them. Each tab gets a fill, flat or
 * as gradient bands, then an optional icon and a shortened label, while light and dark lines at
 * its sides set it off from its neighbours. The look flags are static, so a change reaches all
 * strips when they next repaint.
 */
#include "ui/ColorTabCtrl.h"

#include <wx/settings.h>
#include <wx/utils.h>

#include "ui/SkinDraw.h"

unsigned CColorTabCtrl::s_flags = 0;

COLORREF CColorTabCtrl::TabTextColor(bool selected) const {
  return TabTextColorFor(selected, FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)));
}

void CColorTabCtrl::PaintFrame(wxDC& dc, const ui::Rect& r) {
  Draw3dRect(dc, r, LightenColor(TabFillColor(false), 1.5f), DarkenColor(0xC8C0C0, 0.75f));
}

void CColorTabCtrl::DrawItem(wxDC& dc, const TabDrawItem& item) {
  ui::Rect r = item.rect;
  if (item.selected) r.bottom -= 1;
  else r.bottom += 2;
  COLORREF fill = TabFillColor(item.selected);
  // Without the gradient flag, or on a display below 16 bits of colour, the tab gets a flat fill.
  if ((s_flags & kTabGradient) && wxDisplayDepth() >= 16) {
    for (const GradientBand& b : GradientBands(r, fill, item.selected ? 0xFFFFFF : 0xC8C0C0))
      FillSolid(dc, b.rect, b.colour);
  } else {
    FillSolid(dc, r, fill);
  }
  r.left += 3;
  r.top += item.selected ? 4 : 3;
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  if (Images() && ItemImage(item.item) >= 0) {
    Images()->Draw(ItemImage(item.item), dc, r.left, r.top, wxIMAGELIST_DRAW_TRANSPARENT);
    // The icon takes 19 pixels: in a tab from 0 to 100 the label then runs from 22 to 97.
    r.left += 19;
  }
  r.right -= 3;
  wxString text = wxControl::Ellipsize(ItemText(item.item).Left(99), dc, wxELLIPSIZE_END,
                                       std::max(0, r.Width()));
  dc.SetTextForeground(ToWx(TabTextColor(item.selected)));
  dc.DrawLabel(text, wxRect(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height())),
               wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP);
}

void CColorTabCtrl::PaintTabEdges(wxDC& dc, const TabDrawItem& item) {
  COLORREF light = LightenColor(TabFillColor(item.selected), 1.5f);
  COLORREF dark = DarkenColor(0xC8C0C0, 0.75f);
  ui::Rect r = item.rect;
  if (item.selected || (s_flags & kTabGreyEdged)) {
    r.bottom += item.selected ? -1 : 1;
    // This line lies one pixel outside the tab's own rectangle.
    FillSolid(dc, {r.left - 1, r.top - 1, r.left, r.bottom + 1}, light);
    FillSolid(dc, {r.right, r.top, r.right + 1, r.bottom + 1}, dark);
  } else {
    FillSolid(dc, {r.right, r.top, r.right + 1, r.bottom + 1}, dark);
  }
}
