#pragma once
// The stand-in for the power broadcasts of the system (suspend and resume):
// systemd-logind's PrepareForSleep signal on the system bus (true: the
// machine is about to sleep; false: it woke up). While it watches, the
// layer holds a "delay" sleep inhibitor, so logind waits until the suspend
// handler has run (the modem port is closed) before the machine sleeps; the
// inhibitor is released after that handler and taken again on resume.
// Handlers run on the layer's own thread; a window owner posts from there
// (and waits, for the suspend handler, so the work is done before the
// inhibitor goes).

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class SleepWatcher {
 public:
  struct Handlers {
    std::function<void()> suspend;  // the machine is about to sleep
    std::function<void()> resume;   // the machine woke up
  };

  SleepWatcher() = default;
  ~SleepWatcher();
  SleepWatcher(const SleepWatcher&) = delete;
  SleepWatcher& operator=(const SleepWatcher&) = delete;

  // Watches the bus at `busAddress` (a D-Bus address; empty: the system
  // bus). False when the bus cannot be reached; a bus without logind still
  // watches (no inhibitor is held).
  bool Start(Handlers handlers, const std::string& busAddress = {});
  void Stop();
  bool HoldsInhibitor() const { return inhibitorFd_.load() >= 0; }
  // Signals handled so far (tests and diagnostics).
  int Suspends() const { return suspends_.load(); }
  int Resumes() const { return resumes_.load(); }

 private:
  struct Impl;
  void Subscribe();
  void TakeInhibitor();
  void ReleaseInhibitor();
  void OnPrepareForSleep(bool sleeping);

  Handlers handlers_;
  Impl* impl_ = nullptr;
  std::atomic<int> inhibitorFd_{-1};
  std::atomic<int> suspends_{0}, resumes_{0};
  std::mutex startM_;
  std::thread thread_;
};

}  // namespace platform
