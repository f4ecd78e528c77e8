#pragma once
// The registration-mode page of the network-mode dialog, apart from its
// window: automatic or manual registration ("AT+COPS=0", "AT+COPS=1,2,"<id>"")
// and the operator search ("AT+COPS=?"), one command at a time, each answered
// in slot 26 on the parse thread and guarded by a 30-second time-out. The
// answer handler parses a search answer there and hands the rows, with the
// result, to the user-interface thread; the page touches its list only then.
// While a command runs the page's wait dialog shows an animated text.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "connection/OperatorList.h"
#include "platform/text/WideText.h"

class CAtStep;
class CAtDispatcher;
class CModemPort;
namespace platform {
class ITimerService;
}

// What the registration logic asks of its page.
class IRegistrationModeView {
 public:
  virtual ~IRegistrationModeView() = default;
  // Runs `fn` later on the user-interface thread (dropped once the page is gone).
  virtual void Post(std::function<void()> fn) = 0;
  // Window timers: OnTimer(id) on the user-interface thread every `ms`.
  virtual void SetTimer(int id, uint32_t ms) = 0;
  virtual void KillTimer(int id) = 0;
  virtual platform::WString String(int id) = 0;
  // Language string `id` in a box; `information`: with the information icon.
  virtual void ShowMessage(int id, bool information) = 0;
  virtual void EnableItem(int id, bool enable) = 0;
  // The operator list: its rows replaced (each row's cells), and the row
  // selected (-1: none).
  virtual void SetOperatorRows(const std::vector<std::vector<platform::WString>>& rows) = 0;
  virtual int SelectedOperator() = 0;
  // The wait dialog: runs modally with `text` until EndWait; SetWaitText
  // changes its text while it runs.
  virtual void RunWait(const platform::WString& text) = 0;
  virtual void EndWait() = 0;
  virtual void SetWaitText(const platform::WString& text) = 0;
  // The main window asks the modem for its system configuration again.
  virtual void RefreshModePreference() = 0;
};

class CRegistrationModeLogic {
 public:
  static constexpr int kRadioAutomatic = 3258, kRadioManual = 3259, kList = 3350, kBtnSearch = 3386,
                       kBtnApply = 3387;
  static constexpr uint32_t kTimerAnswer = 41, kAnswerMs = 30000, kTimerAnimation = 59, kAnimationMs = 500;
  static constexpr int kMsgSelectOperator = 151, kMsgSearchFailed = 362, kMsgRegistrationFailed = 364,
                       kStrSearching = 382, kStrRegistering = 409, kMsgRegistered = 423;
  enum Kind { kNone = -1, kRegistration = 0, kSearch = 2 };

  struct Deps {
    IRegistrationModeView* view = nullptr;
    CModemPort* port = nullptr;  // null: nothing is sent
    CAtDispatcher* dispatcher = nullptr;
    platform::ITimerService* atTimers = nullptr;  // the answer's time-out
    int company = 0;                               // Main_nCompany: 2 leaves the id column out
  };

  // What a command ended with, as the user-interface thread gets it.
  struct Result {
    int kind = kNone;
    bool answered = false;  // false: the time-out
    bool ok = false;        // registration: the first line was "OK"
    bool listed = false;    // search: the answer held a list (rows, maybe none)
    std::vector<OperatorEntry> rows;
  };

  explicit CRegistrationModeLogic(Deps deps);
  // Shutdown.
  ~CRegistrationModeLogic();
  CRegistrationModeLogic(const CRegistrationModeLogic&) = delete;
  CRegistrationModeLogic& operator=(const CRegistrationModeLogic&) = delete;

  void OnInitDialog();
  void OnAutomatic();
  void OnManual();
  void OnSearch();
  void OnApply();
  void OnTimer(int id);
  // The result on the user-interface thread.
  void OnAtResult(const Result& r);
  // The page goes: an outstanding command is abandoned (slot 26 cleared, the
  // port ready) and no handler of it still runs when this returns; nothing
  // posted earlier acts any more.
  void Shutdown();

  // The answer handler's decision on a command's answer lines (any thread).
  static Result Decide(int kind, const std::vector<std::string>& lines);

  bool Manual() const { return m_bManual; }
  int Kind() const { return m_nKind; }
  const std::vector<OperatorEntry>& Operators() const { return m_operators; }
  int AnimationStep() const { return m_nAnimation; }

 private:
  bool SendCops(const std::string& suffix, int kind);
  void EnableAll(bool enable);
  void ShowRows();
  void ShowOutcome();
  int WaitString() const { return m_nShownKind == kSearch ? kStrSearching : kStrRegistering; }

  Deps m_deps;
  IRegistrationModeView& m_view;
  std::unique_ptr<CAtStep> m_pStep;
  std::shared_ptr<std::atomic<bool>> m_alive;
  bool m_bManual = false;
  int m_nKind = kNone;       // the command outstanding
  int m_nShownKind = kNone;  // the command the wait text and the outcome are of
  // Operators of the last search (their count stays when automatic mode
  // empties the list) and the rows the list shows.
  size_t m_nOperators = 0;
  std::vector<OperatorEntry> m_operators;
  int m_nAnimation = 0;
  bool m_bWaiting = false;  // the wait dialog runs
  // The outcome of the last command, shown once: 0 nothing to show.
  int m_nOutcome = 0;
};
