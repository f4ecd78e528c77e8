/*
 * Runs one command-and-answer exchange as a race between three ends: Thunk for the answer, OnTimer
 * for the time-out, and Cancel. Whichever first takes m_cs while m_bPending is set clears it and
 * so owns the end; the others then leave the step alone. Start marks the step pending before it
 * sends, and arms the timer and the answer slot only after the port took the bytes.
 */
#include "messages/AtStep.h"

#include <cstring>

CAtStep::CAtStep(CModemPort& port, CAtDispatcher& dispatcher, platform::ITimerService& timers)
    : m_port(port), m_dispatcher(dispatcher), m_timers(timers) {}

CAtStep::~CAtStep() {
  Cancel();
  // Cancel alone is not enough: a handler already running still uses this object, so it has to
  // finish before the members go.
  m_dispatcher.WaitForAnswerHandlers();
}

bool CAtStep::Start(const std::string& bytes, uint32_t timerId, uint32_t ms, AnswerFn onAnswer,
                    TimeOutFn onTimeOut, bool showRefusal) {
  uint64_t token;
  {
    platform::CsLock lock(m_cs);
    token = ++m_nToken;
    m_bPending = true;
    m_nTimerId = timerId;
    m_onAnswer = std::move(onAnswer);
    m_onTimeOut = std::move(onTimeOut);
  }
  if (bytes.size() > 0xFFFF ||
      !m_port.Send(bytes.data(), static_cast<uint16_t>(bytes.size()), showRefusal)) {
    platform::CsLock lock(m_cs);
    // Ends only the step of this call; a newer Start has raised m_nToken and keeps its pending
    // state.
    if (m_nToken == token) m_bPending = false;
    return false;
  }
  m_timers.SetTimer(timerId, ms, [this, token, timerId] { OnTimer(token, timerId); });
  m_dispatcher.SetAtHandler(CAtDispatcher::kAnswerSlot, &CAtStep::Thunk, this);
  return true;
}

void CAtStep::Thunk(void* ctx, const char (*lines)[kAtLineSize], uint16_t count) {
  auto* self = static_cast<CAtStep*>(ctx);
  AnswerFn answer;
  uint32_t timer;
  {
    platform::CsLock lock(self->m_cs);
    if (!self->m_bPending) return;  // abandoned or timed out
    self->m_bPending = false;
    answer = std::move(self->m_onAnswer);
    timer = self->m_nTimerId;
  }
  self->m_timers.KillTimer(timer);
  Lines copy;
  for (uint16_t i = 0; i < count; ++i) copy.emplace_back(lines[i], strnlen(lines[i], kAtLineSize));
  if (answer) answer(copy);
}

void CAtStep::OnTimer(uint64_t token, uint32_t timer) {
  TimeOutFn timeOut;
  {
    platform::CsLock lock(m_cs);
    if (!m_bPending || m_nToken != token) {
      // A step that has ended: stop its timer unless a newer step runs on it.
      const bool reused = m_bPending && m_nTimerId == timer;
      if (!reused) m_timers.KillTimer(timer);
      return;
    }
    m_bPending = false;
    timeOut = std::move(m_onTimeOut);
  }
  m_timers.KillTimer(timer);
  m_dispatcher.AbandonAnswer(&CAtStep::Thunk, this, &m_port);
  if (timeOut) timeOut();
}

void CAtStep::Cancel() {
  uint32_t timer;
  {
    platform::CsLock lock(m_cs);
    if (!m_bPending) return;
    m_bPending = false;
    timer = m_nTimerId;
  }
  m_timers.KillTimer(timer);
  m_dispatcher.AbandonAnswer(&CAtStep::Thunk, this, &m_port);
}

bool CAtStep::Pending() {
  platform::CsLock lock(m_cs);
  return m_bPending;
}
