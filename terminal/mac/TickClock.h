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
  // Real microseconds that `ticks` ticks last, for waits that must end early
  // when input arrives (poll); 0 when the clock does not follow real time,
  // in which case such a wait polls once and then calls Delay.
  virtual int64_t MicrosFor(uint32_t ticks) { return int64_t{ticks} * 1000000 / 60; }
};

class RealTickClock : public ITickClock {
 public:
  RealTickClock();
  uint32_t Ticks() override;
  void Delay(uint32_t ticks) override;

 private:
  int64_t startNs_;
};

// Real time running `factor` times faster: time-outs of seconds pass in
// milliseconds while the peers still run in real time.
class ScaledTickClock : public ITickClock {
 public:
  explicit ScaledTickClock(int factor);
  uint32_t Ticks() override;
  void Delay(uint32_t ticks) override;
  int64_t MicrosFor(uint32_t ticks) override { return int64_t{ticks} * 1000000 / 60 / factor_; }

 private:
  int64_t startNs_;
  int factor_;
};

class ManualTickClock : public ITickClock {
 public:
  int64_t MicrosFor(uint32_t) override { return 0; }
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
