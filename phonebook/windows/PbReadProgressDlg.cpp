/*
 * Shows the progress of a device exchange in a modal window that the user cannot dismiss. The
 * setters store their value and call Apply, which redraws the bar and both texts from the members.
 * Finish sets the flag that lifts the close veto and ends the modal loop.
 */
#include "phonebook/windows/PbReadProgressDlg.h"

#include <wx/gauge.h>
#include <wx/stattext.h>

#include "ui/SkinDraw.h"

CPbReadProgressDlg::CPbReadProgressDlg(wxWindow* parent, int upper, int step)
    : CBaseDialog(kTemplate, parent), m_nUpper(upper), m_nStep(step) {}

bool CPbReadProgressDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // No close box, no system menu: only the exchange ends the window.
  SetWindowStyleFlag(GetWindowStyleFlag() & ~(wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX));
  SetEscapeId(wxID_NONE);
  // Escape is swallowed here by leaving out Skip; other keys go on as usual.
  Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& e) {
    if (e.GetKeyCode() != WXK_ESCAPE) e.Skip();
  });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
    if (!m_bFinished && e.CanVeto()) e.Veto();
  });
  Apply();
  return true;
}

void CPbReadProgressDlg::Apply() {
  if (auto* bar = dynamic_cast<wxGauge*>(FindWindow(kBar))) {
    // The gauge counts from 0, so the lower bound is subtracted: bounds 100 and 300 with position
    // 150 give 50 of 200. Equal bounds still give a range of 1.
    bar->SetRange(std::max(1, m_nUpper - m_nLower));
    bar->SetValue(std::clamp(m_nPos - m_nLower, 0, std::max(1, m_nUpper - m_nLower)));
  }
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kCaption))) t->SetLabel(ToWx(m_strCaption));
  if (auto* t = dynamic_cast<wxStaticText*>(FindWindow(kDetail))) t->SetLabel(ToWx(m_strDetail));
}

void CPbReadProgressDlg::SetCaption(const platform::WString& caption) {
  m_strCaption = caption;
  Apply();
}

void CPbReadProgressDlg::SetRangeAndStep(int lower, int upper, int step) {
  m_nLower = lower;
  m_nUpper = upper;
  m_nStep = step;
  Apply();
}

// Reaching the upper bound exactly does not wrap, only passing it: with bounds 0 and 100 and step
// 30, the positions run 30, 60, 90, 0.
void CPbReadProgressDlg::StepIt() {
  m_nPos += m_nStep;
  if (m_nPos > m_nUpper) m_nPos = m_nLower;  // as a bar's step wraps
  Apply();
}

// Stored unclamped; only the drawn bar is limited to the range.
void CPbReadProgressDlg::SetPosition(int position) {
  m_nPos = position;
  Apply();
}

void CPbReadProgressDlg::Finish() {
  m_bFinished = true;
  if (IsModal()) EndModal(1);
}
