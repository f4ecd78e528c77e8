#pragma once
// Timers on the injectable clock: the stand-in for window timers (SetTimer /
// KillTimer) in logic that must not depend on the GUI. Callbacks run on the
// service's own thread; a window-owning caller posts from there to the
// user-interface thread. A timer killed before it fires never fires, even
// when its deadline has just passed (the kill and the firing are serialised).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace platform {

class ITimerService {
 public:
  virtual ~ITimerService() = default;
  // Starts (or restarts) timer `id`: `fn` runs every `ms` until KillTimer.
  virtual void SetTimer(uint32_t id, uint32_t ms, std::function<void()> fn) = 0;
  // Stops timer `id`; true when it was running. After it returns, `fn` is not
  // running and will not run again (unless called from `fn` itself).
  virtual bool KillTimer(uint32_t id) = 0;
};

class TimerService : public ITimerService {
 public:
  TimerService();
  ~TimerService() override;
  void SetTimer(uint32_t id, uint32_t ms, std::function<void()> fn) override;
  bool KillTimer(uint32_t id) override;

 private:
  struct Entry {
    uint64_t due;
    uint32_t period;
    uint64_t generation;
    std::function<void()> fn;
  };
  void Run();
  std::mutex m_;
  std::condition_variable cv_;
  std::map<uint32_t, Entry> timers_;
  uint64_t generation_ = 0;
  bool stop_ = false;
  std::thread::id runnerId_;
  std::recursive_mutex firing_;  // held while a callback runs
  std::thread thread_;
};

}  // namespace platform
