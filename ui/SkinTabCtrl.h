#pragma once
// A tab strip painted by the control: style 0 draws the plain look, style 1
// the plain frame with each tab drawn by DrawItem, style 2 frame and tabs by
// the control's own painting (PaintFrame, DrawItem, PaintTabEdges). A click
// on a tab selects it and sends wxEVT_NOTEBOOK_PAGE_CHANGED to the parent.

#include <wx/control.h>
#include <wx/imaglist.h>

#include <vector>

#include "ui/UiTypes.h"

struct TabDrawItem {
  int item = 0;
  bool selected = false;
  ui::Rect rect;
};

class CSkinTabCtrl : public wxControl {
 public:
  explicit CSkinTabCtrl(int drawStyle = 0);
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  void SetBkColor(COLORREF colour);
  // False for a style outside 0..2.
  bool SetDrawStyle(int style);
  int DrawStyle() const { return m_drawStyle; }
  int InsertItem(int index, const wxString& text, int image = -1);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  int GetCurSel() const { return m_sel; }
  int SetCurSel(int index);
  void SetImageList(wxImageList* images) { m_images = images; }
  ui::Rect GetItemRect(int index) const;
  // The page area below the tabs.
  ui::Rect DisplayRect() const;
  void Render(wxDC& dc);

 protected:
  virtual void DrawItem(wxDC& dc, const TabDrawItem& item);
  virtual void PaintFrame(wxDC& dc, const ui::Rect& r);
  virtual void PaintTabEdges(wxDC& dc, const TabDrawItem& item);
  virtual COLORREF TabFillColor(bool selected) const;
  virtual COLORREF TabTextColor(bool selected) const;
  // The tabs are drawn by DrawItem (the owner-draw flag of the strip).
  virtual bool OwnerDrawn() const { return m_drawStyle != 0; }
  wxString ItemText(int index) const { return m_items[index].text; }
  int ItemImage(int index) const { return m_items[index].image; }
  wxImageList* Images() const { return m_images; }
  int TabHeight() const;

  COLORREF m_bkColour;  // kNoColour: the system face colour
  int m_drawStyle;

 private:
  struct Item {
    wxString text;
    int image;
  };
  void OnPaint(wxPaintEvent&);
  void OnClick(wxMouseEvent&);
  void PaintBackground(wxDC& dc);
  std::vector<Item> m_items;
  int m_sel = -1;
  wxImageList* m_images = nullptr;
};

constexpr COLORREF kNoColour = 0xFFFFFFFFu;

// Frame of a rectangle: top and left in one colour, bottom and right in another.
void Draw3dRect(wxDC& dc, const ui::Rect& r, COLORREF topLeft, COLORREF bottomRight);
void FillSolid(wxDC& dc, const ui::Rect& r, COLORREF colour);
