#pragma once
// The flat header of the report lists: light beige items with pale
// separators and a sort arrow on the sort column. A click on an item sends
// wxEVT_LIST_COL_CLICK with the column to the list that owns the header.

#include <wx/control.h>

#include <vector>

#include "ui/UiTypes.h"

class CSkinHeaderCtrl : public wxControl {
 public:
  enum Format { kLeft = 0, kRight = 1, kCenter = 2 };
  static constexpr COLORREF kFace = 0xD5E6E9;

  CSkinHeaderCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  int InsertItem(int index, const wxString& text, int format, int width);
  void SetItemWidth(int index, int width);
  int GetItemWidth(int index) const { return m_items[index].width; }
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  const wxString& GetItemText(int index) const { return m_items[index].text; }
  // An item that shows a bitmap keeps the system look.
  void SetItemHasBitmap(int index, bool bitmap) { m_items[index].bitmap = bitmap; }
  bool IsOwnerDrawn(int index) const { return m_items[index].ownerDrawn; }

  // Returns the previous sort column.
  int SetSortImage(int column, bool ascending);
  int SortColumn() const { return m_sortColumn; }
  bool SortAscending() const { return m_sortAscending; }
  // Frame and separators in the flat colours; every item drawn by DrawItem.
  void DrawBorder();
  ui::Rect GetItemRect(int index) const;
  void Render(wxDC& dc);

 protected:
  virtual void DrawItem(wxDC& dc, int index, const ui::Rect& rect, bool pressed);

 private:
  struct Item {
    wxString text;
    int format;
    int width;
    bool bitmap = false;
    bool ownerDrawn = false;
  };
  void OnPaint(wxPaintEvent&);
  void OnMouse(wxMouseEvent&);
  int ItemAt(int x) const;
  std::vector<Item> m_items;
  int m_margin = 6;
  int m_sortColumn = -1;
  bool m_sortAscending = true;
  bool m_border = false;
  int m_pressed = -1;
};
