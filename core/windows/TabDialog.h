#pragma once
// The main window's tab container: a row of image buttons, one per page, a
// caption label and the page area in which one page shows at a time (a new
// page slides in from the left). It decides for each button what happens:
// show the page, ask for the password first, refuse while the modem is not
// provisioned, open the web page, the help or a dialog; and it takes the
// commands of the menu bar.

#include <wx/timer.h>

#include <map>
#include <vector>

#include "core/windows/TabedDialog.h"
#include "platform/text/WideText.h"
#include "ui/ChildDialog.h"

class CDashboardDlg;
class CHoverButton;

class CTabDialog : public CChildDialog {
 public:
  static constexpr int kTemplate = 145;
  static constexpr int kPageArea = 1007, kCaption = 3237, kStrip = 1257;
  static constexpr int kTimerSlide = 28;
  // The tab buttons.
  static constexpr int kBtnSms = 1005, kBtnCall = 1008, kBtnPhonebook = 1009, kBtnConnect = 1013,
                       kBtnOptions = 1010, kBtnHelp = 1011, kBtnWeb = 1086, kBtnNone1 = 1012, kBtnNone2 = 1087,
                       kBtnDeviceInfo = 1282;

  CTabDialog(CDashboardDlg* main, wxWindow* parent);
  ~CTabDialog() override;

  bool OnInitDialog() override;
  bool AddPage(CTabedDialog* page, int buttonId);
  bool SelectPage(CTabedDialog* page);
  // Places buttons, caption and pages, then shows the first page.
  void DoLayout();
  // The client size the container needs to show its widest and tallest
  // page whole below the buttons.
  wxSize PagesNeed() const;
  // The container's command handler: a command id, or a click (id 0) of the
  // button `from`. Returns what the command returned (0 refused).
  int OnCommand(int id, wxWindow* from);
  // WM_USER+43: the compact layout becomes the full one.
  void OnFullLayout();
  // WM_USER+5 / WM_USER+57: the call page, selected from elsewhere.
  bool SelectCallPage(const char16_t* caption);
  // WM_USER+5 (wParam 1: `number`): the call page shows under "  CALL" and
  // dials; 0.
  int OnDialRequest(const platform::WString& number);

  int PageCount() const { return static_cast<int>(m_pages.size()); }
  CTabedDialog* Page(int index) const {
    return index >= 0 && index < PageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
  }
  CTabedDialog* CurrentPage() const { return m_pCurrentPage; }
  wxWindow* CurrentButton() const { return m_pCurrentButton; }
  CHoverButton* Button(int id) const;
  platform::WString Caption() const;
  int LastPageIndex() const { return m_nLastPage; }
  bool Sliding() const { return m_slideTimer.IsRunning(); }

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;

 private:
  void PlaceButtons();
  int OnButton(int index);
  void SetCaption(int stringId);
  void SetCaptionText(const platform::WString& text);
  bool CheckPassword();
  int OpenWebPage();
  int OpenHelp();
  void SlideStep();
  wxRect PageRect() const;

  CDashboardDlg* m_pMain;
  std::vector<CTabedDialog*> m_pages;
  std::vector<wxWindow*> m_pageButtons;
  std::map<int, int> m_commandMap;
  CTabedDialog* m_pCurrentPage = nullptr;
  wxWindow* m_pCurrentButton = nullptr;
  int m_nLayout = 2;      // 2: buttons in a row; 1 would be a column
  bool m_bSlide = true;
  int m_nSlideDirection = 1;
  wxRect m_rcSlide;
  int m_nSlideStep = 0;
  int m_nPageWidth = 0, m_nPageHeight = 0;
  int m_nLastPage = -1;
  bool m_bLaidOut = false;
  wxTimer m_slideTimer;
};
