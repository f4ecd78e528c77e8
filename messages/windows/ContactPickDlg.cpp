/*
 * Lists the phonebook's numbers in a two-column list and passes the chosen ones to the owner's
 * callback. The constructor reads the contacts once, so the rows are a snapshot that later
 * phonebook changes do not touch. The OK button and a double click both lead to Pick, which reads
 * the numbers back from the list's own text rather than from the contacts.
 */
#include "messages/windows/ContactPickDlg.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "phonebook/PbData.h"
#include "ui/SkinDraw.h"
#include "ui/UiEnvironment.h"

namespace {
constexpr int kStrName = 23610, kStrNumber = 23611;
}  // namespace

CContactPickDlg::CContactPickDlg(wxWindow* parent, CPbData* pbData, int mode,
                                 std::function<void(const platform::WString&, int)> onPick)
    : wxDialog(parent, wxID_ANY, ToWx(UiEnv().AddTitlePrefix(u"")), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_nMode(mode),
      m_onPick(std::move(onPick)) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(360, 260),
                          wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  m_list->InsertColumn(0, ToWx(UiEnv().String(kStrName)), wxLIST_FORMAT_LEFT, 180);
  m_list->InsertColumn(1, ToWx(UiEnv().String(kStrNumber)), wxLIST_FORMAT_LEFT, 160);
  if (pbData) {
    for (const PbContactRecord& c : pbData->m_Contacts) {
      if (c.IsEmpty()) continue;
      const platform::WString name = platform::FromBuffer(c.Name, std::size(c.Name));
      // A contact with a mobile and an office number but no home number gives two rows, both with
      // its name. The braces turn the fields into plain pointers, so the length 33 must be given
      // by hand and has to fit all three.
      for (const char16_t* field : {c.Mobile, c.Home, c.Office}) {
        const platform::WString number = platform::FromBuffer(field, 33);
        if (number.empty()) continue;
        const long row = m_list->InsertItem(m_list->GetItemCount(), ToWx(name));
        m_list->SetItem(row, 1, ToWx(number));
      }
    }
  }
  sizer->Add(m_list, 1, wxALL | wxEXPAND, 10);
  sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 10);
  SetSizerAndFit(sizer);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Pick(); }, wxID_OK);
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { Pick(); });
  CentreOnParent();
}

std::vector<std::pair<platform::WString, platform::WString>> CContactPickDlg::Rows() const {
  std::vector<std::pair<platform::WString, platform::WString>> rows;
  for (long i = 0; i < m_list->GetItemCount(); ++i)
    rows.emplace_back(FromWx(m_list->GetItemText(i, 0)), FromWx(m_list->GetItemText(i, 1)));
  return rows;
}

// Several rows may be selected, and the callback runs once for each, from the top down. With
// nothing selected the dialog still closes with wxID_OK and the callback is not run.
void CContactPickDlg::Pick() {
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
       i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    if (m_onPick) m_onPick(FromWx(m_list->GetItemText(i, 1)), m_nMode);
  if (IsModal()) EndModal(wxID_OK);
}
