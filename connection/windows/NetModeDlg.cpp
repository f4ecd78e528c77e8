/*
 * Hosts the mode-preference and registration pages on one tab strip. Both are created at the start
 * and switching only shows one and hides the other, so a page keeps its state while out of sight.
 * Closing shuts both down before the dialog goes.
 */
#include "connection/windows/NetModeDlg.h"

#include <wx/bookctrl.h>

#include "connection/windows/ModePreferenceDlg.h"
#include "connection/windows/RegistrationModeDlg.h"
#include "ui/ColorTabCtrl.h"
#include "ui/SkinDraw.h"

CNetModeDlg::CNetModeDlg(wxWindow* parent, Host host) : CBaseDialog(kTemplate, parent), m_host(std::move(host)) {
  m_nBackStyle = 1;
}

// Runs before the base destructor deletes the child windows, so the page pointers still hold; a
// repeat after OnCancel is expected.
CNetModeDlg::~CNetModeDlg() { ShutdownPages(); }

void CNetModeDlg::ShutdownPages() {
  // Null when initialisation stopped early for want of a tab control.
  if (m_pModePage) m_pModePage->Shutdown();
  if (m_pRegPage) m_pRegPage->Shutdown();
}

wxWindow* CNetModeDlg::CreateControl(const UiControlTemplate& c) {
  if (c.id == kTabs) {
    auto* tab = new CColorTabCtrl();
    tab->Create(this, c.id, wxPoint(c.x, c.y), wxSize(c.width, c.height));
    return tab;
  }
  return CBaseDialog::CreateControl(c);
}

bool CNetModeDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_pTabs = dynamic_cast<CColorTabCtrl*>(FindWindow(kTabs));
  if (!m_pTabs) return false;
  m_pTabs->SetBkColor(RGBColor(238, 241, 243));
  m_pTabs->SetDrawStyle(2);
  m_pTabs->InsertItem(0, "Mode Preference", 0);
  m_pTabs->InsertItem(1, "Registration Mode", 1);
  m_pTabs->SetCurSel(0);

  // Both pages on the tab strip, below its tabs, over the rest of its area.
  const wxSize area = m_pTabs->GetClientSize();
  // A strip shorter than its tabs gives height 0, not a negative size.
  const wxSize pageSize(area.x, std::max(0, area.y - kPageTop));
  m_pModePage = new CModePreferenceDlg(m_pTabs, m_host.port, m_host.dispatcher);
  m_pModePage->CreateFromTemplate();
  m_pModePage->SetSize(0, kPageTop, pageSize.x, pageSize.y);
  m_pModePage->Show();
  m_pRegPage = new CRegistrationModeDlg(m_pTabs, m_host.port, m_host.dispatcher, m_host.refreshModePreference);
  m_pRegPage->CreateFromTemplate();
  m_pRegPage->SetSize(0, kPageTop, pageSize.x, pageSize.y);
  m_pRegPage->Hide();
  Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
    // Notebook events travel up from child windows, so one from another control is passed on.
    if (e.GetEventObject() == m_pTabs) OnSelChangeTab();
    else e.Skip();
  });
  return true;
}

void CNetModeDlg::OnSelChangeTab() {
  const int sel = m_pTabs->GetCurSel();
  // An index other than 0 or 1 leaves the visible page as it is.
  if (sel == 0) {
    m_pModePage->Show();
    m_pRegPage->Hide();
  } else if (sel == 1) {
    m_pRegPage->Show();
    m_pModePage->Hide();
  }
}

void CNetModeDlg::OnCancel() {
  // A command still outstanding is abandoned now, while the pages exist.
  ShutdownPages();
  CBaseDialog::OnCancel();
}
