#pragma once
// The mode-preference page of the network-mode dialog, apart from its
// window: "AT+PHPREF=<1..4>" for the chosen radio, answered in slot 26 on the
// parse thread, the 60-second time-out, and the result handed to the
// user-interface thread, where the page enables its controls again and says
// whether the modem took the preference. The chosen value becomes
// g_nNetModeChoice once the modem answered OK.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CAtStep;
class CAtDispatcher;
class CModemPort;
namespace platform {
class ITimerService;
}

// What the mode-preference logic asks of its page.
class IModePreferenceView {
 public:
  virtual ~IModePreferenceView() = default;
  // Runs `fn` later on the user-interface thread (dropped once the page is gone).
  virtual void Post(std::function<void()> fn) = 0;
  // The four radios and the apply button.
  virtual void EnableControls(bool enable) = 0;
  // Language string `id` in a box; `information`: with the information icon.
  virtual void ShowMessage(int id, bool information) = 0;
};

class CModePreferenceLogic {
 public:
  static constexpr uint32_t kTimerAnswer = 42, kAnswerMs = 60000;
  // "Preference accepted" has an id of its own in the pack (384 is the main
  // window's "Help").
  static constexpr int kMsgRefused = 376, kMsgAccepted = 3384;

  struct Deps {
    IModePreferenceView* view = nullptr;
    CModemPort* port = nullptr;             // null: nothing is sent
    CAtDispatcher* dispatcher = nullptr;
    platform::ITimerService* atTimers = nullptr;  // the answer's time-out
  };

  explicit CModePreferenceLogic(Deps deps);
  // Shutdown.
  ~CModePreferenceLogic();
  CModePreferenceLogic(const CModePreferenceLogic&) = delete;
  CModePreferenceLogic& operator=(const CModePreferenceLogic&) = delete;

  // The value the page's radios show when it opens (0 to 3).
  int LoadModePreference() const;
  // Sends the preference `choice` (0 to 3); true when it went out (the
  // controls are then disabled until the result).
  bool OnApply(int choice);
  // The result on the user-interface thread: controls enabled, the message.
  void OnAtResult(bool accepted);
  // A command is outstanding.
  bool Busy() const { return m_bBusy; }
  // The page goes: an outstanding command is abandoned (slot 26 cleared, the
  // port ready) and no handler of it still runs when this returns; nothing
  // posted earlier acts any more.
  void Shutdown();

 private:
  Deps m_deps;
  std::unique_ptr<CAtStep> m_pStep;
  std::shared_ptr<std::atomic<bool>> m_alive;
  bool m_bBusy = false;
};
