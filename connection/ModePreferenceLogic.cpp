#include "connection/ModePreferenceLogic.h"

#include <string>

#include "core/atchannel/ModemStatus.h"
#include "messages/AtStep.h"

CModePreferenceLogic::CModePreferenceLogic(Deps deps)
    : m_deps(deps), m_alive(std::make_shared<std::atomic<bool>>(true)) {
  if (m_deps.port && m_deps.dispatcher && m_deps.atTimers)
    m_pStep = std::make_unique<CAtStep>(*m_deps.port, *m_deps.dispatcher, *m_deps.atTimers);
}

CModePreferenceLogic::~CModePreferenceLogic() { Shutdown(); }

void CModePreferenceLogic::Shutdown() {
  m_alive->store(false);
  // The step abandons its registration and waits for a running handler.
  m_pStep.reset();
}

int CModePreferenceLogic::LoadModePreference() const {
  const int v = g_nNetModeChoice.load();
  return v >= 0 && v <= 3 ? v : 0;
}

bool CModePreferenceLogic::OnApply(int choice) {
  if (!m_pStep || m_bBusy || choice < 0 || choice > 3) return false;
  const std::string command = std::string("AT+PHPREF=") + std::to_string(choice + 1) + "\r";
  std::weak_ptr<std::atomic<bool>> alive = m_alive;
  IModePreferenceView* view = m_deps.view;
  // Both callbacks hand the outcome to the user-interface thread; the step
  // lets only one of them act.
  auto post = [this, alive, view](bool accepted) {
    auto a = alive.lock();
    if (!a || !*a) return;
    view->Post([this, alive, accepted] {
      auto a2 = alive.lock();
      if (a2 && *a2) OnAtResult(accepted);
    });
  };
  const bool sent = m_pStep->Start(
      command, kTimerAnswer, kAnswerMs,
      [post, choice](const CAtStep::Lines& lines) {
        // The final result decides (lines left from an abandoned command
        // may stand before it).
        const bool ok = !lines.empty() && lines.back() == "OK";
        if (ok) g_nNetModeChoice = choice;
        post(ok);
      },
      [post] { post(false); }, true);
  if (!sent) return false;
  m_bBusy = true;
  view->EnableControls(false);
  return true;
}

void CModePreferenceLogic::OnAtResult(bool accepted) {
  m_bBusy = false;
  m_deps.view->EnableControls(true);
  m_deps.view->ShowMessage(accepted ? kMsgAccepted : kMsgRefused, accepted);
}
