#pragma once
// The event loop's wait for one event: the active wx event loop's
// `DispatchTimeout`, after the events wx itself queued (CallAfter, posted
// events); idle processing runs when nothing came.

#include "terminal/session/TermSession.h"

namespace terminal {

class WxEventWait : public IEventWait {
 public:
  bool WaitForEvent(uint32_t sleepTicks) override;
};

}  // namespace terminal
