/*
 * Shows the current state of a dial attempt and lets the user hang it up.
 */
#include "connection/windows/DialProgressDlg.h"

#include <wx/stattext.h>

#include "ui/SkinDraw.h"

CDialProgressDlg::CDialProgressDlg(const platform::WString& text, std::function<void()> hangUp)
    : CBaseDialog(kTemplate, nullptr), m_strText(text), m_hangUp(std::move(hangUp)) {}

bool CDialProgressDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  SetText(m_strText);
  return true;
}

void CDialProgressDlg::SetText(const platform::WString& text) {
  m_strText = text;
  if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(kText))) label->SetLabel(ToWx(text));
}

void CDialProgressDlg::HangUpAndClose() {
  // IsModal is tested after the callback, so a hang-up that already ended the dialog causes no
  // second EndModal.
  if (m_hangUp) m_hangUp();
  if (IsModal()) EndModal(1);
}
