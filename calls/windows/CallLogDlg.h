#pragma once
// The call log dialog (template 148): the three history lists under their
// tabs with sorting, call, message, save, delete and clear. Its row maps
// are rebuilt whenever the history changes while it is open, so its
// commands act on the entry each row shows.

#include <functional>

#include "calls/CallListModel.h"
#include "ui/BaseDialog.h"

class CColorTabCtrl;
class CCallListCtrl;

class CCallLogDlg : public CBaseDialog {
 public:
  static constexpr int kTemplate = 148, kTabs = 1017, kList = 1018;
  static constexpr int kCmdCall = 1019, kCmdMessage = 1020, kCmdSave = 1061, kCmdDelete = 1021, kCmdClear = 1067;

  struct Actions {
    // The port is ready for a call (it shows its own message otherwise).
    std::function<bool()> portReady;
    std::function<void(const platform::WString&)> dial, composeMessage, saveNumber;
    std::function<platform::WString(platform::WStringView)> nameOf;
    std::function<bool(const platform::WString&)> confirm;  // Yes / No
    std::function<void(int id)> message;
  };

  CCallLogDlg(wxWindow* parent, CHistData* hist, Actions actions);
  ~CCallLogDlg() override;
  bool OnInitDialog() override;

  void RefreshList();
  void OnListCommand(int command);
  // The history changed (0-2, 3 all).
  void OnHistoryChanged(int list);
  CCallListModel& Lists() { return m_lists; }
  // The open call log dialog, or null.
  static CCallLogDlg* Current();

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;

 private:
  CCallListModel m_lists;
  Actions m_actions;
  CColorTabCtrl* m_tabs = nullptr;
  CCallListCtrl* m_list = nullptr;
};
