/*
 * Supplies the time that waits are measured by, through one process-wide clock that can be
 * exchanged. WaitFor turns a timeout into a deadline in that clock's milliseconds, then alternates
 * between testing the predicate and letting the clock wait for a slice. The real clock waits the
 * remaining time, the scaled one a fraction of it, and the manual one polls until another thread
 * advances it.
 */
#include "platform/win32/Clock.h"

#include <atomic>
#include <thread>

namespace platform {

namespace {
RealClock g_realClock;
std::atomic<IClock*> g_clock{&g_realClock};
const auto g_processStart = std::chrono::steady_clock::now();
}  // namespace

IClock& Clock() { return *g_clock.load(std::memory_order_acquire); }

// Null brings back the real clock. Only the pointer is stored, so the caller must keep the clock
// alive while anyone may use it.
void SetClock(IClock* clock) {
  g_clock.store(clock ? clock : &g_realClock, std::memory_order_release);
}

bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, uint32_t ms,
             const std::function<bool()>& pred) {
  if (ms == kInfinite) {
    cv.wait(lock, pred);
    return true;
  }
  // Fetched once, so the deadline and the later checks use the same clock even if SetClock is
  // called during the wait.
  IClock& clock = Clock();
  const uint64_t deadline = clock.Ticks() + ms;
  while (!pred()) {
    // With ms 0 the deadline is already reached, so the call only tests the predicate and does not
    // block.
    if (clock.Ticks() >= deadline) return pred();
    // A slice may end early, by a notification or spuriously; the loop then tests both conditions
    // again.
    clock.WaitSlice(cv, lock, deadline);
  }
  return true;
}

// --- RealClock -------------------------------------------------------------

uint64_t RealClock::Ticks() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - g_processStart)
                                   .count());
}

std::chrono::system_clock::time_point RealClock::Now() { return std::chrono::system_clock::now(); }

void RealClock::WaitSlice(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                          uint64_t deadline) {
  const uint64_t now = Ticks();
  if (deadline <= now) return;
  cv.wait_for(lock, std::chrono::milliseconds(deadline - now));
}

void RealClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// --- ScaledClock -----------------------------------------------------------

ScaledClock::ScaledClock(double speed)
    : speed_(speed > 0 ? speed : 1.0),
      realStart_(std::chrono::steady_clock::now()),
      calendarStart_(std::chrono::system_clock::now()) {}

uint64_t ScaledClock::Ticks() {
  const double realMs = std::chrono::duration<double, std::milli>(
                            std::chrono::steady_clock::now() - realStart_)
                            .count();
  return static_cast<uint64_t>(realMs * speed_);
}

std::chrono::system_clock::time_point ScaledClock::Now() {
  return calendarStart_ + std::chrono::milliseconds(Ticks());
}

void ScaledClock::WaitSlice(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                            uint64_t deadline) {
  const uint64_t now = Ticks();
  if (deadline <= now) return;
  // The reverse of the scaling in Ticks: at speed 10000, 30000 ticks left are 3 real milliseconds.
  const double realMs = static_cast<double>(deadline - now) / speed_;
  cv.wait_for(lock, std::chrono::duration<double, std::milli>(realMs));
}

void ScaledClock::Sleep(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / speed_));
}

// --- ManualClock -----------------------------------------------------------

ManualClock::ManualClock(std::chrono::system_clock::time_point calendarStart)
    : calendarStart_(calendarStart) {}

uint64_t ManualClock::Ticks() {
  std::lock_guard<std::mutex> lock(m_);
  return ticks_;
}

std::chrono::system_clock::time_point ManualClock::Now() {
  return calendarStart_ + std::chrono::milliseconds(Ticks());
}

void ManualClock::WaitSlice(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                            uint64_t) {
  // Advance does not know the caller's condition variable and cannot notify it, so the wait wakes
  // every real millisecond to let WaitFor look at the ticks. The deadline is of no use here, as it
  // says nothing about real time.
  cv.wait_for(lock, std::chrono::milliseconds(1));
}

// Blocks until other threads have advanced the clock far enough; the sleeping thread cannot do it
// itself.
void ManualClock::Sleep(uint32_t ms) {
  std::unique_lock<std::mutex> lock(m_);
  const uint64_t end = ticks_ + ms;
  cv_.wait(lock, [&] { return ticks_ >= end; });
}

void ManualClock::Advance(uint64_t ms) {
  {
    std::lock_guard<std::mutex> lock(m_);
    ticks_ += ms;
  }
  // Wakes all sleepers, because each has its own end time and checks it for itself.
  cv_.notify_all();
}

}  // namespace platform
