#pragma once
// One AT command of an exchange: written to the port, guarded by a timer,
// answered in slot 26. Each start takes a new token, so the answer and the
// time-out of a step never both act, and a late answer to an abandoned step
// is ignored. A time-out abandons the answer (the slot is cleared and the
// port made ready again). Callbacks run without the step's lock: the answer
// on the AT parse thread, the time-out on the timer thread.

#include <cstdint>
#include <functional>
#include "platform/win32/CriticalSection.h"
#include <string>
#include <vector>

#include "core/atchannel/AtDispatcher.h"
#include "core/atchannel/ModemPort.h"
#include "platform/win32/TimerService.h"

class CAtStep {
 public:
  using Lines = std::vector<std::string>;
  using AnswerFn = std::function<void(const Lines& lines)>;
  using TimeOutFn = std::function<void()>;

  CAtStep(CModemPort& port, CAtDispatcher& dispatcher, platform::ITimerService& timers);
  ~CAtStep();
  CAtStep(const CAtStep&) = delete;
  CAtStep& operator=(const CAtStep&) = delete;

  // Writes `bytes`; when the port took them, arms timer `timerId` for `ms`
  // and waits for the answer. False (nothing armed) when the port refused;
  // with `showRefusal` the port then tells the user why.
  bool Start(const std::string& bytes, uint32_t timerId, uint32_t ms, AnswerFn onAnswer,
             TimeOutFn onTimeOut, bool showRefusal = false);
  // Abandons the pending step, if any: neither callback runs for it.
  void Cancel();
  bool Pending();

 private:
  static void Thunk(void* self, const char (*lines)[kAtLineSize], uint16_t count);
  void OnTimer(uint64_t token, uint32_t timer);

  CModemPort& m_port;
  CAtDispatcher& m_dispatcher;
  platform::ITimerService& m_timers;
  platform::CriticalSection m_cs;
  uint64_t m_nToken = 0;
  bool m_bPending = false;
  uint32_t m_nTimerId = 0;
  AnswerFn m_onAnswer;
  TimeOutFn m_onTimeOut;
};
