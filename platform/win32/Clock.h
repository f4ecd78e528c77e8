#pragma once
// The injectable clock. Every sleep, timed wait, timer and tick count of the
// system goes through Clock(), so tests can run 30 s and 60 s time-outs in
// milliseconds (ScaledClock) or step time by hand (ManualClock).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace platform {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;  // INFINITE of the Win32 waits

class IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds since an arbitrary start; never goes backwards (GetTickCount).
  virtual uint64_t Ticks() = 0;
  // Calendar time.
  virtual std::chrono::system_clock::time_point Now() = 0;
  // Blocks until `cv` is notified, a spurious wake-up happens, or the clock
  // reaches `deadline` (in Ticks()). Callers loop on their predicate.
  virtual void WaitSlice(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                         uint64_t deadline) = 0;
  virtual void Sleep(uint32_t ms) = 0;
};

// The clock in force; the real clock unless a test installed another one.
IClock& Clock();
// Installs `clock` (not owned) for the whole process; nullptr restores the real clock.
void SetClock(IClock* clock);

// Shorthands.
inline uint64_t GetTickCount64() { return Clock().Ticks(); }
inline uint32_t GetTickCount() { return static_cast<uint32_t>(Clock().Ticks()); }
inline void Sleep(uint32_t ms) { Clock().Sleep(ms); }

// Waits on `cv` until `pred` holds or `ms` clock milliseconds have passed
// (kInfinite: no limit). Returns pred().
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t ms,
             const std::function<bool()>& pred);

class RealClock : public IClock {
 public:
  uint64_t Ticks() override;
  std::chrono::system_clock::time_point Now() override;
  void WaitSlice(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 uint64_t deadline) override;
  void Sleep(uint32_t ms) override;
};

// Runs `speed` times faster than real time: with speed 1000 a 30-second
// time-out passes in 30 ms. Calendar time moves at the same speed from the
// moment the clock was made.
class ScaledClock : public IClock {
 public:
  explicit ScaledClock(double speed);
  uint64_t Ticks() override;
  std::chrono::system_clock::time_point Now() override;
  void WaitSlice(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 uint64_t deadline) override;
  void Sleep(uint32_t ms) override;

 private:
  double speed_;
  std::chrono::steady_clock::time_point realStart_;
  std::chrono::system_clock::time_point calendarStart_;
};

// Time moves only when Advance is called. Waiters poll in short real slices,
// so a wait ends soon after Advance passes its deadline.
class ManualClock : public IClock {
 public:
  explicit ManualClock(std::chrono::system_clock::time_point calendarStart =
                           std::chrono::system_clock::time_point{});
  uint64_t Ticks() override;
  std::chrono::system_clock::time_point Now() override;
  void WaitSlice(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 uint64_t deadline) override;
  // Sleep blocks until other threads have advanced the clock past its end.
  void Sleep(uint32_t ms) override;
  void Advance(uint64_t ms);

 private:
  std::mutex m_;
  std::condition_variable cv_;
  uint64_t ticks_ = 0;
  std::chrono::system_clock::time_point calendarStart_;
};

// Installs a clock for the life of a scope (tests).
class ScopedClock {
 public:
  explicit ScopedClock(IClock& clock) { SetClock(&clock); }
  ~ScopedClock() { SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace platform
