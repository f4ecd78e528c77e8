#include "platform/win32/Event.h"

#include <condition_variable>
#include <mutex>

namespace platform {

namespace {
// One lock and one condition for all events keeps multi-event waits simple;
// the system has a handful of threads, so the shared wake-ups cost nothing.
// Both are made once and never destroyed, so global objects that set events
// in their destructors at exit still find them.
std::mutex& EventLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::condition_variable& EventCondition() {
  static auto* cv = new std::condition_variable;
  return *cv;
}
}  // namespace

Event::Event(bool manualReset, bool initialState) : manual_(manualReset), signaled_(initialState) {}

void Event::Set() {
  {
    std::lock_guard<std::mutex> lock(EventLock());
    signaled_ = true;
  }
  EventCondition().notify_all();
}

void Event::Reset() {
  std::lock_guard<std::mutex> lock(EventLock());
  signaled_ = false;
}

bool Event::IsSet() const {
  std::lock_guard<std::mutex> lock(EventLock());
  return signaled_;
}

bool Event::TryTake() {
  if (!signaled_) return false;
  if (!manual_) signaled_ = false;
  return true;
}

uint32_t Event::Wait(uint32_t ms) { return WaitForAny(std::vector<Event*>{this}, ms); }

uint32_t WaitForAny(const std::vector<Event*>& events, uint32_t ms) {
  std::unique_lock<std::mutex> lock(EventLock());
  uint32_t result = kWaitTimeout;
  WaitFor(EventCondition(), lock, ms, [&] {
    for (size_t i = 0; i < events.size(); ++i) {
      if (events[i] && events[i]->TryTake()) {
        result = kWaitObject0 + static_cast<uint32_t>(i);
        return true;
      }
    }
    return false;
  });
  return result;
}

}  // namespace platform
