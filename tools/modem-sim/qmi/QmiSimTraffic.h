#pragma once
// The simulated modem's packet traffic: while a session is up and a client
// asked for statistics, sends a WDS event report with growing packet counts
// every period the client asked for. Step sends one report at once (tests
// drive it by hand); the counts start again with each session.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace modemsim {

class QmiSimulator;

class QmiSimTraffic {
 public:
  // Packets added per report in each direction.
  QmiSimTraffic(QmiSimulator& sim, uint32_t txStep = 10, uint32_t rxStep = 25);
  ~QmiSimTraffic();
  QmiSimTraffic(const QmiSimTraffic&) = delete;
  QmiSimTraffic& operator=(const QmiSimTraffic&) = delete;

  // Reports at the period the client asked for, on a thread of its own.
  void Start();
  void Stop();
  // One report now (when the session is up and reports were asked for);
  // false when nothing was sent.
  bool Step();
  uint32_t TxCount();
  uint32_t RxCount();

 private:
  void Loop();

  QmiSimulator& sim_;
  const uint32_t txStep_, rxStep_;
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  bool wasUp_ = false;
  uint32_t tx_ = 0, rx_ = 0;
  std::thread thread_;
};

}  // namespace modemsim
