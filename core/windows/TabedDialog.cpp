#include "core/windows/TabedDialog.h"

#include <wx/stattext.h>

#include "ui/SkinDraw.h"

CTabedDialog::CTabedDialog(int templateId, wxWindow* parent) : CChildDialog(templateId, parent) {
  m_nBackStyle = 1;
  // The hook sees keys before the focused control does; Skip passes the others on, so typing still
  // works.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_RETURN) OnOK();
    else if (e.GetKeyCode() == WXK_ESCAPE) OnCancel();
    else e.Skip();
  });
}

CPlaceholderPage::CPlaceholderPage(int templateId, wxWindow* parent, platform::WString what)
    : CTabedDialog(templateId, parent), m_strWhat(std::move(what)) {}

bool CPlaceholderPage::OnInitDialog() {
  CTabedDialog::OnInitDialog();
  new wxStaticText(this, wxID_ANY, ToWx(m_strWhat + u": not built yet"), wxPoint(20, 20));
  return true;
}
