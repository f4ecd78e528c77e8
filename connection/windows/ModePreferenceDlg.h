#pragma once
// The mode-preference page of the network-mode dialog (template 3321): the
// radios 3253-3256 (values 0 to 3) and the apply button 3086. Its logic is
// CModePreferenceLogic.

#include <memory>

#include "connection/ModePreferenceLogic.h"
#include "ui/ChildDialog.h"

namespace platform {
class TimerService;
}

class CModePreferenceDlg : public CChildDialog, public IModePreferenceView {
 public:
  static constexpr int kTemplate = 3321, kFirstRadio = 3253, kBtnApply = 3086;

  CModePreferenceDlg(wxWindow* parent, CModemPort* port, CAtDispatcher* dispatcher);
  ~CModePreferenceDlg() override;
  bool OnInitDialog() override;

  void LoadModePreference();
  void OnApply();
  // The radio chosen (0 to 3; -1 none).
  int Choice() const;
  // The page goes: its command is abandoned and no handler of it runs after.
  void Shutdown();
  CModePreferenceLogic& Logic() { return *m_logic; }

  // ---- IModePreferenceView ----
  void Post(std::function<void()> fn) override;
  void EnableControls(bool enable) override;
  void ShowMessage(int id, bool information) override;

 private:
  CModemPort* m_pPort;
  CAtDispatcher* m_pDispatcher;
  std::unique_ptr<platform::TimerService> m_atTimers;
  std::unique_ptr<CModePreferenceLogic> m_logic;
  std::shared_ptr<bool> m_alive;
};
