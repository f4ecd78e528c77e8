#pragma once
// Small one-shot timers the picture scenes use to wait for windows to come up
// and draw before their pictures are taken.

#include <wx/app.h>
#include <wx/timer.h>

#include <functional>

namespace scene {

// Runs `then` once, `ms` milliseconds from now, on the window's thread.
inline void After(int ms, std::function<void()> then) {
  auto* timer = new wxTimer();
  timer->Bind(wxEVT_TIMER, [timer, then](wxTimerEvent&) {
    const std::function<void()> run = then;
    wxTheApp->CallAfter([timer] { delete timer; });
    run();
  });
  timer->StartOnce(ms);
}

// Runs `then` once `ready` holds, polling every 100 ms, or after `limitMs`.
inline void When(std::function<bool()> ready, int limitMs, std::function<void()> then) {
  if (ready() || limitMs <= 0) return then();
  After(100, [ready, limitMs, then] { When(ready, limitMs - 100, then); });
}

}  // namespace scene
