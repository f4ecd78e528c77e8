#pragma once
// The network-mode dialog (template 257): the tab strip 3252 over two pages,
// the mode preference (template 3321) and the registration mode (template
// 3323). Enter does nothing; Esc and the close box end it. When it closes in
// the middle of a page's command, the command is abandoned (slot 26 cleared,
// the port ready) before the pages go.

#include <functional>

#include "ui/BaseDialog.h"

class CAtDispatcher;
class CColorTabCtrl;
class CModemPort;
class CModePreferenceDlg;
class CRegistrationModeDlg;

class CNetModeDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 257, kTabs = 3252;
  static constexpr int kPageTop = 25;

  struct Host {
    CModemPort* port = nullptr;
    CAtDispatcher* dispatcher = nullptr;
    // The main window's system-configuration query (after a registration).
    std::function<void()> refreshModePreference;
  };

  CNetModeDlg(wxWindow* parent, Host host);
  ~CNetModeDlg() override;
  bool OnInitDialog() override;
  void OnSelChangeTab();

  CColorTabCtrl* Tabs() const { return m_pTabs; }
  CModePreferenceDlg* ModePage() const { return m_pModePage; }
  CRegistrationModeDlg* RegistrationPage() const { return m_pRegPage; }

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;
  void OnOK() override {}
  void OnCancel() override;

 private:
  void ShutdownPages();

  Host m_host;
  CColorTabCtrl* m_pTabs = nullptr;
  CModePreferenceDlg* m_pModePage = nullptr;
  CRegistrationModeDlg* m_pRegPage = nullptr;
};
