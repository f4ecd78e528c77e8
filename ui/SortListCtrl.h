#pragma once
// A report list with the flat header: the header on top, the rows below;
// columns counted as they are added and kept sized to their content (the
// last taking the rest of the list), items inserted with their data.

#include <wx/listctrl.h>
#include <wx/panel.h>

#include "ui/SkinHeaderCtrl.h"

class CSortListCtrl : public wxPanel {
 public:
  CSortListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  // format: CSkinHeaderCtrl::kLeft / kRight / kCenter; width -1: the
  // heading's width + 20.
  int AddColumn(int index, const wxString& heading, int format, int width, int subItem = -1);
  void AutoSizeColumns();
  int InsertItemData(int index, const wxString& text, long data, int image = -1);
  int GetColumnCount() const { return m_columns; }
  CSkinHeaderCtrl* Header() { return m_header; }
  wxListCtrl* List() { return m_list; }

 private:
  // The header's items take the list's column widths.
  void FollowColumns();
  CSkinHeaderCtrl* m_header;
  wxListCtrl* m_list;
  int m_columns = 0;
};
