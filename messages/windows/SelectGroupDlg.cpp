#include "messages/windows/SelectGroupDlg.h"

#include <wx/listctrl.h>

#include <cstring>

#include "core/windows/DashboardDlg.h"
#include "phonebook/windows/PbPickDlgs.h"
#include "messages/SmsParsing.h"
#include "ui/SkinDraw.h"

namespace {

// Found number `i` of g_ExtractedNumbers (8-bit digits).
platform::WString Found(int i) {
  const char* n = g_ExtractedNumbers.m_szNumbers[i];
  return platform::AnsiToWide(std::string(n, strnlen(n, sizeof g_ExtractedNumbers.m_szNumbers[i])));
}

}  // namespace

CSelectGroupDlg::SaveNumberFn& CSelectGroupDlg::SaveNumberHook() {
  static SaveNumberFn hook;
  return hook;
}

CSelectGroupDlg::CSelectGroupDlg(platform::WStringView number, wxWindow* parent)
    : CBaseDialog(kTemplate, parent), m_strNumber(number.substr(0, 32)) {
  m_nBackStyle = 1;
  m_bSkinButtons = true;
}

bool CSelectGroupDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_list = dynamic_cast<wxListCtrl*>(FindWindow(kList));
  if (!m_list) return false;
  m_list->SetWindowStyleFlag(wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
  m_list->InsertColumn(0, ToWx(UiEnv().String(kStrColumn)), wxLIST_FORMAT_LEFT, m_list->GetClientSize().x);
  if (!m_strNumber.empty()) m_list->InsertItem(m_list->GetItemCount(), ToWx(m_strNumber));
  for (int i = 0; i < g_ExtractedNumbers.m_byCount && i < 10; ++i)
    m_list->InsertItem(m_list->GetItemCount(),
                       ToWx(Found(i)));
  m_list->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnOK(); });
  return true;
}

std::vector<platform::WString> CSelectGroupDlg::Rows() const {
  std::vector<platform::WString> rows;
  if (m_list)
    for (long i = 0; i < m_list->GetItemCount(); ++i) rows.push_back(FromWx(m_list->GetItemText(i)));
  return rows;
}

platform::WString CSelectGroupDlg::NumberOfRow(int row) const {
  // Without a given number the rows are the found numbers; with one, row 0
  // is that number and row n the found number n - 1.
  const int found = m_strNumber.empty() ? row : row - 1;
  if (!m_strNumber.empty() && row == 0) return m_strNumber;
  if (found < 0 || found >= g_ExtractedNumbers.m_byCount || found >= 10) return {};
  return Found(found);
}

void CSelectGroupDlg::OnOK() {
  const long row = m_list ? m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
  if (row < 0) {
    UiEnv().MessageBox(UiEnv().String(kMsgNoSelection), wxOK | wxICON_INFORMATION);
    return;
  }
  const platform::WString number = NumberOfRow(static_cast<int>(row));
  // Out of sight while the save-number dialog runs (the toolkit's own Hide
  // would end the modal loop).
  wxDialogBase::Show(false);
  m_nShowAgain = 0;
  m_bSaved = false;
  if (SaveNumberHook()) {
    SaveNumberHook()(*this, number);
  } else {
    CPbSaveNumberDlg save(this, number, g_pMainDlg ? g_pMainDlg->m_pPhonebookPage : nullptr);
    save.m_onParentNotice = [this](int show) { OnSaveNumberEnd(show); };
    save.Run();
  }
  // Cancelled: the picker comes back; saved (or no word): it closes.
  if (m_nShowAgain == 1)
    wxDialogBase::Show(true);
  else if (IsModal())
    EndModal(wxID_OK);
}

void CSelectGroupDlg::OnSaveNumberEnd(int show) {
  // A saved number stays saved: the save-number dialog also says it closed.
  if (show != 1) m_bSaved = true;
  m_nShowAgain = m_bSaved ? 0 : show;
}
