/*
 * Edits one quick text and reports it, with its mode, to the callback given by the owner. The mode
 * is fixed in the constructor by whether a text was passed.
 */
#include "messages/windows/QuickTextEditDlg.h"

#include <wx/textctrl.h>

#include "messages/QuickTexts.h"
#include "ui/SkinDraw.h"

CQuickTextEditDlg::CQuickTextEditDlg(const platform::WString* text, wxWindow* parent,
                                     std::function<void(const platform::WString&, int)> onText)
    : CBaseDialog(kTemplate, parent),
      m_strText(text ? *text : platform::WString()),
      m_nMode(text ? 1 : 0),
      m_onText(std::move(onText)) {
  m_nBackStyle = 1;
}

bool CQuickTextEditDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kEdit));
  if (!edit) return false;
  edit->SetMaxLength(kQuickTextChars);
  // SetMaxLength limits only what the user types, so a text set from code is cut here as well.
  edit->ChangeValue(ToWx(m_strText.substr(0, kQuickTextChars)));
  edit->SetFocus();
  Bind(wxEVT_BUTTON, [edit](wxCommandEvent& e) {
    if (e.GetId() == kBtnClear) edit->Clear();
    else e.Skip();
  });
  return true;
}

void CQuickTextEditDlg::OnOK() {
  auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kEdit));
  const platform::WString text = edit ? FromWx(edit->GetValue()).substr(0, kQuickTextChars) : platform::WString();
  // An emptied text is not reported, so a change leaves the old text as it was.
  if (!text.empty() && m_onText) m_onText(text, m_nMode);
  if (IsModal()) EndModal(1);
}
