#pragma once
// The phonebook's small pickers: the number chooser (template 248), the
// page's find window (182), the save-number dialog (184) and the contact
// picker (178) that other windows use to take numbers from the phonebook.

#include <functional>
#include <vector>

#include "platform/text/WideText.h"
#include "ui/BaseDialog.h"

class CPbData;
class CPhoneBookDlg;
class wxListCtrl;
struct PbContactRecord;

// One of a contact's numbers: combo 1060 lists the labels of its non-empty
// numbers (mobile, home, office), 1141 shows the chosen number, 1088 the name.
class CPbNumberDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 248;
  static constexpr int kCombo = 1060, kChosen = 1141, kName = 1088;
  explicit CPbNumberDlg(wxWindow* parent);
  bool OnInitDialog() override;
  void Apply();

  platform::WString m_strMobile, m_strHome, m_strOffice, m_strChosen, m_strName;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;
};

// The find window: name 1058 (at most 12), number 1159 (at most 32), the
// counter 1091, find 1092, previous 1090, next 1287.
class CPbProgressDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 182;
  static constexpr int kName = 1058, kNumber = 1159, kCounter = 1091, kBtnFind = 1092, kBtnPrevious = 1090,
                       kBtnNext = 1287;
  CPbProgressDlg(wxWindow* parent, CPhoneBookDlg* page);
  bool OnInitDialog() override;
  void OnFind();
  void OnPrevious();
  void OnNext();
  const platform::WString& Counter() const { return m_strCounter; }

  platform::WString m_strFindName, m_strFindNumber;
  platform::WString m_strCounter = u"0 / 0";
  int m_nMatches = 0, m_nCurrent = 0, m_nItems = 0;
  std::vector<int> m_pMatches;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;

 private:
  void ShowCounter();
  void Step(int to);
  CPhoneBookDlg* m_pPage;
};

// Saves a number seen elsewhere as a new contact: radios 1107, 1108, 1109
// choose the mobile, home or office field; OK hides this dialog and opens
// the edit dialog with the number filled in, which brings it back when
// cancelled.
class CPbSaveNumberDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 184;
  static constexpr int kMobile = 1107, kHome = 1108, kOffice = 1109;
  CPbSaveNumberDlg(wxWindow* parent, platform::WStringView number, CPhoneBookDlg* page);
  bool OnInitDialog() override;
  // The modal run: OK hides the dialog while the edit dialog runs, which
  // brings it back (with its choice) when cancelled. 1 saved, 2 cancelled.
  int Run();

  CPbData* m_pStore = nullptr;
  int m_nNumberField = 1;
  char16_t m_szNumber[34] = {};
  // WM_USER+27 to this dialog's parent: 0 saved, 1 closed.
  std::function<void(int)> m_onParentNotice;

 protected:
  void OnOK() override;
  void OnCancel() override;

 private:
  CPhoneBookDlg* m_pPage;
};

// Every PC contact, then every device-memory entry, in list 1074 (six
// columns); mode 0 several may be chosen, 1 and 2 one. Each chosen number
// goes to `onPick` with the mode (WM_USER+22, a copy of the number).
class CPbSelectDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 178;
  static constexpr int kList = 1074;
  static constexpr int kMaxChosen = 40;
  CPbSelectDlg(wxWindow* parent, int mode, CPbData* store,
               std::function<void(const platform::WString& number, int mode)> onPick);
  ~CPbSelectDlg() override;
  bool OnInitDialog() override;
  bool PickItem(long item);
  wxListCtrl* List() const { return m_list; }

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;
  void OnOK() override;

 private:
  int m_nMode;
  CPbData* m_pStore;
  std::function<void(const platform::WString&, int)> m_onPick;
  wxListCtrl* m_list = nullptr;
};
