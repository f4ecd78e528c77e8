/*
 * Shows a text and a bar while its owner is blocked. The constructor disables the owner and shows
 * the window at once; Close or the destructor enables it again.
 */
#include "messages/windows/SmsProgressWnd.h"

#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "ui/UiEnvironment.h"
#include "ui/SkinDraw.h"

CSmsProgressWnd::CSmsProgressWnd(wxWindow* owner, int upper, int step)
    : wxDialog(owner, wxID_ANY, ToWx(UiEnv().AddTitlePrefix(u"")), wxDefaultPosition, wxDefaultSize,
               wxCAPTION),
      m_owner(owner) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_text = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(300, -1));
  sizer->Add(m_text, 0, wxALL | wxEXPAND, 10);
  m_bar = new wxGauge(this, wxID_ANY, upper > 0 ? upper : 10, wxDefaultPosition, wxSize(300, 18));
  sizer->Add(m_bar, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(sizer);
  m_nStep = step > 0 ? step : 1;
  if (m_owner) m_owner->Disable();
  CentreOnParent();
  Show();
}

CSmsProgressWnd::~CSmsProgressWnd() {
  if (m_owner) m_owner->Enable();
}

void CSmsProgressWnd::SetText(const wxString& text) {
  m_text->SetLabel(text);
  Fit();
}

wxString CSmsProgressWnd::GetText() const { return m_text->GetLabel(); }

void CSmsProgressWnd::SetRange(int low, int high, int step) {
  // wxGauge starts at 0, so only the width of the range is kept: 5 to 25 gives 20, and equal
  // bounds give 1.
  m_bar->SetRange(std::max(1, high - low));
  m_nStep = step > 0 ? step : 1;
}

void CSmsProgressWnd::StepIt() {
  // The last step is cut at the range: from 8 of 10, a step of 5 ends at 10.
  if (m_bar->GetValue() < m_bar->GetRange()) m_bar->SetValue(std::min(m_bar->GetRange(), m_bar->GetValue() + m_nStep));
}

void CSmsProgressWnd::SetPos(int pos) {
  if (pos > m_bar->GetValue() && pos <= m_bar->GetRange()) m_bar->SetValue(pos);
}

int CSmsProgressWnd::GetPos() const { return m_bar->GetValue(); }

void CSmsProgressWnd::Close() {
  // Enabled before hiding, so that Windows can activate the owner again; the null then keeps the
  // destructor away from it.
  if (m_owner) m_owner->Enable();
  m_owner = nullptr;
  Hide();
  Destroy();
}
