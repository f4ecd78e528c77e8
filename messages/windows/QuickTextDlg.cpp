/*
 * Lets the user pick, add, change and delete quick texts, keeping the list control and the
 * template store in step. A row's index doubles as the text's index in the store, so both must
 * keep the same order and change together. The buttons act on m_nSelected, which OnSelect sets and
 * OnDelete resets to -1. New and changed texts come back from the modal editor through
 * OnEditorText.
 */
#include "messages/windows/QuickTextDlg.h"

#include <wx/listctrl.h>

#include <algorithm>

#include "messages/QuickTexts.h"
#include "messages/windows/QuickTextEditDlg.h"
#include "ui/SkinDraw.h"

CQuickTextDlg::CQuickTextDlg(wxWindow* parent, CSmsData& templates,
                             std::function<void(const platform::WString&)> onUse)
    : CBaseDialog(kTemplate, parent), m_templates(templates), m_onUse(std::move(onUse)) {
  m_nBackStyle = 1;
}

bool CQuickTextDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_list = dynamic_cast<wxListCtrl*>(FindWindow(kList));
  if (!m_list) return false;
  m_list->SetWindowStyleFlag(wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
  m_list->InsertColumn(0, "Content", wxLIST_FORMAT_LEFT, 340);
  const std::vector<platform::WString> texts = LoadQuickTexts(m_templates);
  for (size_t i = 0; i < texts.size(); ++i) m_list->InsertItem(long(i), ToWx(texts[i]));
  if (wxWindow* b = FindWindow(kBtnNew)) b->Enable(m_list->GetItemCount() < kQuickTextMax);
  if (wxWindow* b = FindWindow(kBtnDelete)) b->Disable();
  FitColumn();
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { OnSelect(int(e.GetIndex())); });
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) {
    // Sets the row before using it, so that OnUse takes the row that was activated.
    OnSelect(int(e.GetIndex()));
    OnUse();
  });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    switch (e.GetId()) {
      case kBtnUse: OnUse(); break;
      case kBtnNew: OnNew(); break;
      case kBtnEdit: OnEdit(); break;
      case kBtnDelete: OnDelete(); break;
      default: e.Skip();
    }
  });
  return true;
}

void CQuickTextDlg::FitColumn() {
  // Measures the column twice and keeps the wider result: texts 300 wide give 320 with the margin
  // and win over a header width of 120, while texts 150 wide give 170 and lose to a header width
  // of 340.
  m_list->SetColumnWidth(0, wxLIST_AUTOSIZE);
  const int texts = m_list->GetColumnWidth(0) + 20;
  m_list->SetColumnWidth(0, wxLIST_AUTOSIZE_USEHEADER);
  m_list->SetColumnWidth(0, std::max(texts, m_list->GetColumnWidth(0)));
}

bool CQuickTextDlg::ValidSelection() const { return m_nSelected >= 0 && m_nSelected < m_list->GetItemCount(); }

void CQuickTextDlg::OnSelect(int row) {
  m_nSelected = row;
  if (wxWindow* b = FindWindow(kBtnDelete)) b->Enable(QuickTextDeletable(row));
}

void CQuickTextDlg::OnUse() {
  if (!ValidSelection()) {
    UiEnv().MessageBox(UiEnv().String(kMsgNoSelection), wxOK);
    return;
  }
  const platform::WString text = FromWx(m_list->GetItemText(m_nSelected));
  // An empty row closes the dialog without calling the owner.
  if (!text.empty() && m_onUse) m_onUse(text);
  if (IsModal()) EndModal(1);
}

void CQuickTextDlg::OnNew() {
  CQuickTextEditDlg editor(nullptr, this, [this](const platform::WString& t, int mode) { OnEditorText(t, mode); });
  editor.DoModal();
}

void CQuickTextDlg::OnEdit() {
  if (!ValidSelection()) {
    UiEnv().MessageBox(UiEnv().String(kMsgNoSelection), wxOK);
    return;
  }
  const platform::WString text = FromWx(m_list->GetItemText(m_nSelected));
  // The editor copies the text in its constructor. It is modal, so m_nSelected still names the
  // edited row when OnEditorText is called back.
  CQuickTextEditDlg editor(&text, this, [this](const platform::WString& t, int mode) { OnEditorText(t, mode); });
  editor.DoModal();
}

void CQuickTextDlg::OnDelete() {
  if (!ValidSelection()) {
    UiEnv().MessageBox(UiEnv().String(kMsgNoSelection), wxOK);
    return;
  }
  if (!QuickTextDeletable(m_nSelected)) return;
  DeleteQuickText(m_templates, m_nSelected);
  // The rows below move up by one, as m_nSelected is still the old index; it is reset further down
  // so that no command hits the row that moved into its place.
  m_list->DeleteItem(m_nSelected);
  if (wxWindow* b = FindWindow(kBtnNew)) b->Enable();
  if (wxWindow* b = FindWindow(kBtnDelete)) b->Disable();
  m_nSelected = -1;
  FitColumn();
}

void CQuickTextDlg::OnEditorText(const platform::WString& text, int mode) {
  if (mode == 0) {
    // The limit is tested again here, before either the list or the store changes. The text that
    // brings the count to kQuickTextMax is accepted and then disables the new button.
    if (m_list->GetItemCount() >= kQuickTextMax) return;
    m_list->InsertItem(m_list->GetItemCount(), ToWx(text));
    AddQuickText(m_templates, text);
    if (m_list->GetItemCount() >= kQuickTextMax)
      if (wxWindow* b = FindWindow(kBtnNew)) b->Disable();
  } else if (ValidSelection()) {
    m_list->SetItemText(m_nSelected, ToWx(text));
    ReplaceQuickText(m_templates, m_nSelected, text);
  }
  FitColumn();
}
