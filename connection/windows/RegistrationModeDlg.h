#pragma once
// The registration-mode page of the network-mode dialog (template 3323): the
// radios 3258 automatic / 3259 manual, the operator list 3350, the search
// button 3386 and the apply button 3387, and the wait dialog that runs while
// a command does. Its logic is CRegistrationModeLogic.

#include <functional>
#include <map>
#include <memory>

#include "connection/RegistrationModeLogic.h"
#include "ui/ChildDialog.h"

class CHeaderListCtrl;
class CInfoTextDlg;
namespace platform {
class TimerService;
}

class CRegistrationModeDlg : public CChildDialog, public IRegistrationModeView {
 public:
  static constexpr int kTemplate = 3323;
  static constexpr int kRadioAutomatic = CRegistrationModeLogic::kRadioAutomatic,
                       kRadioManual = CRegistrationModeLogic::kRadioManual, kList = CRegistrationModeLogic::kList,
                       kBtnSearch = CRegistrationModeLogic::kBtnSearch, kBtnApply = CRegistrationModeLogic::kBtnApply;
  // Column headers.
  static constexpr int kStrStatus = 365, kStrOperator = 366, kStrNetwork = 367, kStrOperatorId = 368;

  CRegistrationModeDlg(wxWindow* parent, CModemPort* port, CAtDispatcher* dispatcher,
                       std::function<void()> refreshModePreference);
  ~CRegistrationModeDlg() override;
  bool OnInitDialog() override;
  // The page goes: its command is abandoned and no handler of it runs after.
  void Shutdown();

  CRegistrationModeLogic& Logic() { return *m_logic; }
  CHeaderListCtrl* List() const { return m_pList; }
  // The wait dialog while it runs (else null).
  CInfoTextDlg* WaitDialog() const { return m_pWait; }

  // ---- IRegistrationModeView ----
  void Post(std::function<void()> fn) override;
  void SetTimer(int id, uint32_t ms) override;
  void KillTimer(int id) override;
  platform::WString String(int id) override;
  void ShowMessage(int id, bool information) override;
  void EnableItem(int id, bool enable) override;
  void SetOperatorRows(const std::vector<std::vector<platform::WString>>& rows) override;
  int SelectedOperator() override;
  void RunWait(const platform::WString& text) override;
  void EndWait() override;
  void SetWaitText(const platform::WString& text) override;
  void RefreshModePreference() override;

 protected:
  wxWindow* CreateControl(const UiControlTemplate& c) override;

 private:
  CModemPort* m_pPort;
  CAtDispatcher* m_pDispatcher;
  std::function<void()> m_refreshModePreference;
  std::unique_ptr<platform::TimerService> m_atTimers;
  std::unique_ptr<CRegistrationModeLogic> m_logic;
  // Window timers on the injectable clock: each arming has a generation, so
  // a tick posted before a kill or a re-arm does nothing.
  std::unique_ptr<platform::TimerService> m_windowTimers;
  std::map<int, uint64_t> m_timers;
  uint64_t m_nTimerGeneration = 0;
  std::shared_ptr<bool> m_alive;
  CHeaderListCtrl* m_pList = nullptr;
  CInfoTextDlg* m_pWait = nullptr;
  bool m_bWaitEnded = false;
};
