#pragma once
// The terminal's time: ticks of 1/60 second since the program started, from
// an injectable clock so tests step time by hand.

#include <cstdint>

namespace terminal {

class ITickClock {
 public:
  virtual ~ITickClock() = default;
  virtual uint32_t Ticks() = 0;
  // Waits `ticks` ticks (the real clock sleeps; the manual one advances).
  virtual void Delay(uint32_t ticks) = 0;
};

class RealTickClock : public ITickClock {
 public:
  RealTickClock();
  uint32_t Ticks() override;
  void Delay(uint32_t ticks) override;

 private:
  int64_t startNs_;
};

class ManualTickClock : public ITickClock {
 public:
  uint32_t Ticks() override { return now_; }
  void Delay(uint32_t ticks) override { now_ += ticks; }
  void Advance(uint32_t ticks) { now_ += ticks; }

 private:
  uint32_t now_ = 0;
};

// The clock in force (the real one unless a test installed another).
ITickClock& TickClock();
void SetTickClock(ITickClock* clock);
inline uint32_t TickCount() { return TickClock().Ticks(); }

}  // namespace terminal
