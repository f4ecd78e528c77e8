#include "platform/win32/TimerService.h"

#include "platform/win32/Clock.h"

namespace platform {

TimerService::TimerService() { thread_ = std::thread([this] { Run(); }); }

TimerService::~TimerService() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void TimerService::SetTimer(uint32_t id, uint32_t ms, std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(m_);
    timers_[id] = Entry{Clock().Ticks() + ms, ms, ++generation_, std::move(fn)};
  }
  cv_.notify_all();
}

bool TimerService::KillTimer(uint32_t id) {
  bool existed;
  {
    std::lock_guard<std::mutex> lock(m_);
    existed = timers_.erase(id) > 0;
  }
  cv_.notify_all();
  // Wait for a callback in flight, unless we are that callback.
  if (std::this_thread::get_id() != runnerId_) {
    std::lock_guard<std::recursive_mutex> wait(firing_);
  }
  return existed;
}

void TimerService::Run() {
  std::unique_lock<std::mutex> lock(m_);
  runnerId_ = std::this_thread::get_id();
  while (!stop_) {
    uint64_t next = UINT64_MAX;
    for (auto& [id, e] : timers_) next = std::min(next, e.due);
    if (next == UINT64_MAX) {
      cv_.wait(lock);
      continue;
    }
    IClock& clock = Clock();
    if (clock.Ticks() < next) {
      clock.WaitSlice(cv_, lock, next);
      continue;
    }
    // Fire the first due timer.
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due > clock.Ticks()) continue;
      const uint32_t id = it->first;
      const uint64_t gen = it->second.generation;
      it->second.due = clock.Ticks() + (it->second.period ? it->second.period : 1);
      auto fn = it->second.fn;
      // The firing lock is never taken while the timer lock is held (a
      // KillTimer takes them one after the other).
      lock.unlock();
      std::unique_lock<std::recursive_mutex> firing(firing_);
      // A KillTimer that raced with us has removed the entry; check again
      // under the firing lock so a killed timer never fires.
      bool live;
      {
        std::lock_guard<std::mutex> relock(m_);
        auto again = timers_.find(id);
        live = again != timers_.end() && again->second.generation == gen;
      }
      if (live) fn();
      firing.unlock();
      lock.lock();
      break;
    }
  }
}

}  // namespace platform
