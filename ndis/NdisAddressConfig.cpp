/*
 * Runs address configuration as jobs on one worker thread: SessionUp and SessionDown only queue a
 * closure, and Loop runs the closures in order, reporting through m_outcome. One mutex guards the
 * queue and both flags; one condition variable wakes the worker as well as WaitIdle.
 */
#include "ndis/NdisAddressConfig.h"

CNdisAddressConfig::CNdisAddressConfig(Outcome outcome, std::vector<std::string> prefix, int timeoutMs)
    : m_outcome(std::move(outcome)), m_netConfig(std::move(prefix)), m_nTimeoutMs(timeoutMs) {
  m_thread = std::thread([this] { Loop(); });
}

CNdisAddressConfig::~CNdisAddressConfig() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStop = true;
  }
  m_cv.notify_all();
  // A job already running is finished first; jobs still queued are dropped, since Loop tests
  // m_bStop before taking one.
  m_thread.join();
  // A lease still held goes with the program.
  m_netConfig.Down();
}

void CNdisAddressConfig::SessionUp(const std::string& interfaceName) {
  Queue([this, interfaceName] {
    const platform::NetConfigResult r = m_netConfig.Up(interfaceName, m_nTimeoutMs);
    m_outcome(r.ok, r.ok ? "Address configuration: " + r.message + "."
                         : "Error: Address configuration of " + interfaceName + " failed: " + r.message + ".");
  });
}

void CNdisAddressConfig::SessionDown() {
  Queue([this] {
    if (!m_netConfig.Running()) return;
    const platform::NetConfigResult r = m_netConfig.Down();
    m_outcome(r.ok, "Address configuration: " + r.message + ".");
  });
}

void CNdisAddressConfig::WaitIdle() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The queue is empty while its last job still runs, hence the test of m_bBusy.
  m_cv.wait(lock, [this] { return m_jobs.empty() && !m_bBusy; });
}

void CNdisAddressConfig::Queue(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(std::move(job));
  }
  m_cv.notify_all();
}

void CNdisAddressConfig::Loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_cv.wait(lock, [this] { return m_bStop || !m_jobs.empty(); });
      if (m_bStop) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
      m_bBusy = true;
    }
    // Runs unlocked, so that Queue does not block its caller meanwhile.
    job();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_bBusy = false;
    }
    m_cv.notify_all();
  }
}
