/*
 * Counts ticks from a steady clock, which changes to the system time do not move, and hands out
 * either the real clock or the one installed through SetTickClock.
 */
#include "terminal/mac/TickClock.h"

#include <chrono>
#include <thread>

namespace terminal {

namespace {
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
ITickClock* g_clock = nullptr;
}  // namespace

RealTickClock::RealTickClock() : startNs_(NowNs()) {}

uint32_t RealTickClock::Ticks() {
  return static_cast<uint32_t>((NowNs() - startNs_) * 60 / 1000000000);
}

void RealTickClock::Delay(uint32_t ticks) {
  std::this_thread::sleep_for(std::chrono::microseconds(int64_t{ticks} * 1000000 / 60));
}

ScaledTickClock::ScaledTickClock(int factor) : startNs_(NowNs()), factor_(factor < 1 ? 1 : factor) {}

uint32_t ScaledTickClock::Ticks() {
  return static_cast<uint32_t>((NowNs() - startNs_) * 60 * factor_ / 1000000000);
}

void ScaledTickClock::Delay(uint32_t ticks) {
  // With factor 100, 60 ticks sleep 10,000 microseconds instead of a second.
  std::this_thread::sleep_for(std::chrono::microseconds(MicrosFor(ticks)));
}

ITickClock& TickClock() {
  static RealTickClock real;
  return g_clock ? *g_clock : real;
}

// The pointer is borrowed, so the clock must stay alive while installed; null brings the real
// clock back.
void SetTickClock(ITickClock* clock) { g_clock = clock; }

}  // namespace terminal
