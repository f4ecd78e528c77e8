/*
 * Counts up made-up packet totals and has the simulator report them, from a thread or by hand.
 * Loop waits out one period and calls Step, which advances the counters under m_ and sends after
 * releasing it. Stop cuts the wait short and joins the thread.
 */
#include "tools/modem-sim/qmi/QmiSimTraffic.h"

#include <chrono>

#include "tools/modem-sim/qmi/QmiSimulator.h"

namespace modemsim {

QmiSimTraffic::QmiSimTraffic(QmiSimulator& sim, uint32_t txStep, uint32_t rxStep)
    : sim_(sim), txStep_(txStep), rxStep_(rxStep) {}

QmiSimTraffic::~QmiSimTraffic() { Stop(); }

void QmiSimTraffic::Start() {
  std::lock_guard<std::mutex> lock(m_);
  if (thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this] { Loop(); });
}

void QmiSimTraffic::Stop() {
  {
    // The lock is let go before the join because Loop needs m_ to see the flag and return.
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool QmiSimTraffic::Step() {
  QmiSimModem& modem = sim_.Modem();
  const bool up = modem.SessionActive();
  uint32_t tx, rx;
  {
    std::lock_guard<std::mutex> lock(m_);
    // A session coming up restarts both counts, so with steps 10 and 25 its first report says 10
    // and 25.
    if (up && !wasUp_) tx_ = rx_ = 0;
    wasUp_ = up;
    if (!up || !modem.StatisticsReporting()) return false;
    tx = tx_ += txStep_;
    rx = rx_ += rxStep_;
  }
  sim_.ReportStatistics(tx, rx);
  return true;
}

uint32_t QmiSimTraffic::TxCount() {
  std::lock_guard<std::mutex> lock(m_);
  return tx_;
}

uint32_t QmiSimTraffic::RxCount() {
  std::lock_guard<std::mutex> lock(m_);
  return rx_;
}

void QmiSimTraffic::Loop() {
  for (;;) {
    // The period the client asked for; without one, look again shortly.
    const uint8_t period = sim_.Modem().StatisticsPeriod();
    const auto wait = period ? std::chrono::milliseconds(1000 * period) : std::chrono::milliseconds(100);
    {
      std::unique_lock<std::mutex> lock(m_);
      if (cv_.wait_for(lock, wait, [this] { return stop_; })) return;
    }
    if (period) Step();
  }
}

}  // namespace modemsim
