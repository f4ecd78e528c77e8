/*
 * Waits for one event on the active wx loop and reports whether one was dispatched; without an
 * active loop it returns false without waiting.
 */
#include "terminal/windows/WxEventWait.h"

#include <wx/app.h>
#include <wx/evtloop.h>

namespace terminal {

bool WxEventWait::WaitForEvent(uint32_t sleepTicks) {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  if (wxTheApp) wxTheApp->ProcessPendingEvents();
  if (!loop) return false;
  // Ticks are sixtieths of a second: 30 gives 500 ms.
  const int got = loop->DispatchTimeout(static_cast<unsigned long>(sleepTicks) * 1000 / 60);
  if (got <= 0 && wxTheApp) wxTheApp->ProcessIdle();
  return got > 0;
}

}  // namespace terminal
