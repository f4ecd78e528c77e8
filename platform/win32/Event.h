#pragma once
// Win32-style events: manual-reset (stays set until Reset) and auto-reset
// (one waiter takes the signal). Waits take their time from the injectable
// clock. Events are shared through std::shared_ptr by the threads that set
// and wait on them, so none is destroyed while another thread may still set it.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/win32/Clock.h"

namespace platform {

constexpr uint32_t kWaitObject0 = 0;      // WAIT_OBJECT_0
constexpr uint32_t kWaitTimeout = 258;    // WAIT_TIMEOUT

class Event {
 public:
  Event(bool manualReset, bool initialState);
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // kWaitObject0 when the event was (or became) set within `ms`, else kWaitTimeout.
  uint32_t Wait(uint32_t ms = kInfinite);

  static std::shared_ptr<Event> Create(bool manualReset, bool initialState) {
    return std::make_shared<Event>(manualReset, initialState);
  }

 private:
  friend uint32_t WaitForAny(const std::vector<Event*>&, uint32_t);
  bool TryTake();  // under the shared lock
  bool manual_;
  bool signaled_;
};

// Waits until one of `events` is set; returns kWaitObject0 + its index (the
// lowest set index wins, as with WaitForMultipleObjects), or kWaitTimeout.
uint32_t WaitForAny(const std::vector<Event*>& events, uint32_t ms = kInfinite);
inline uint32_t WaitForAny(std::initializer_list<Event*> events, uint32_t ms = kInfinite) {
  return WaitForAny(std::vector<Event*>(events), ms);
}

}  // namespace platform
