#pragma once
// Configures the modem adapter's network interface while the NDIS session
// is up: SessionUp runs the DHCP client on the interface, SessionDown
// releases the lease and removes the address. The work runs in order on a
// worker thread of its own, never on the caller's (the user-interface
// thread); each outcome goes to the callback on the worker thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/netconfig/NetConfig.h"

class CNdisAddressConfig {
 public:
  // ok false: the interface could not be configured; `text` says why.
  using Outcome = std::function<void(bool ok, const std::string& text)>;

  // `prefix`: see platform::NetConfig (tests run in a network namespace).
  explicit CNdisAddressConfig(Outcome outcome, std::vector<std::string> prefix = {}, int timeoutMs = 20000);
  ~CNdisAddressConfig();
  CNdisAddressConfig(const CNdisAddressConfig&) = delete;
  CNdisAddressConfig& operator=(const CNdisAddressConfig&) = delete;

  void SessionUp(const std::string& interfaceName);
  void SessionDown();
  // Waits until every queued step has run (tests).
  void WaitIdle();

 private:
  void Queue(std::function<void()> job);
  void Loop();

  Outcome m_outcome;
  platform::NetConfig m_netConfig;
  int m_nTimeoutMs;
  std::mutex m_mutex;  // guards the queue; the condition variable waits on it
  std::condition_variable m_cv;
  std::deque<std::function<void()>> m_jobs;
  bool m_bBusy = false;
  bool m_bStop = false;
  std::thread m_thread;
};
