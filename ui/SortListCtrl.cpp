#include "ui/SortListCtrl.h"

#include <algorithm>

#include "ui/ListColumns.h"

CSortListCtrl::CSortListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size) {
  int h = GetCharHeight() + 10;
  m_header = new CSkinHeaderCtrl(this, wxID_ANY, wxPoint(0, 0), wxSize(size.x, h));
  m_list = new wxListCtrl(this, wxID_ANY, wxPoint(0, h), wxSize(size.x, std::max(0, size.y - h)),
                          wxLC_REPORT | wxLC_NO_HEADER);
  Bind(wxEVT_SIZE, [this, h](wxSizeEvent& e) {
    wxSize s = GetClientSize();
    m_header->SetSize(0, 0, s.x, h);
    m_list->SetSize(0, h, s.x, std::max(0, s.y - h));
    e.Skip();
  });
  // The columns follow their rows; the header follows the columns.
  ui::KeepColumnsFitted(m_list, [this] { FollowColumns(); });
}

void CSortListCtrl::FollowColumns() {
  for (int i = 0; i < m_columns && i < m_list->GetColumnCount() && i < m_header->GetItemCount(); ++i)
    if (m_header->GetItemWidth(i) != m_list->GetColumnWidth(i)) m_header->SetItemWidth(i, m_list->GetColumnWidth(i));
}

int CSortListCtrl::AddColumn(int index, const wxString& heading, int format, int width, int) {
  ++m_columns;
  if (width == -1) width = m_list->GetTextExtent(heading).x + 20;
  wxListColumnFormat f = format == CSkinHeaderCtrl::kCenter  ? wxLIST_FORMAT_CENTRE
                         : format == CSkinHeaderCtrl::kRight ? wxLIST_FORMAT_RIGHT
                                                             : wxLIST_FORMAT_LEFT;
  long at = m_list->InsertColumn(index, heading, f, width);
  if (at >= 0) m_header->InsertItem(static_cast<int>(at), heading, format, width);
  m_list->SetColumnWidth(index, width);
  m_header->SetItemWidth(index, width);
  // Then sized to the list with the others, once they are all there.
  m_list->CallAfter([this] { AutoSizeColumns(); });
  return static_cast<int>(at);
}

void CSortListCtrl::AutoSizeColumns() {
  // Each column as wide as its content and heading with room each side; the
  // last one takes the rest of the list.
  m_list->Freeze();
  ui::FitListColumns(m_list);
  FollowColumns();
  m_list->Thaw();
}

int CSortListCtrl::InsertItemData(int index, const wxString& text, long data, int image) {
  long at = image == -1 ? m_list->InsertItem(index, text) : m_list->InsertItem(index, text, image);
  if (index >= 0 && index < m_list->GetItemCount()) m_list->SetItemData(index, data);
  return static_cast<int>(at);
}
