#pragma once
// A user-interface loop without windows: posted functions are queued and run
// by whichever thread runs RunUntil (the thread that plays the
// user-interface thread). Tests and command-line tools use it.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "phonebook/PbDeviceHost.h"

class CPbQueueLoop : public IPbUiLoop {
 public:
  void Post(std::function<void()> fn) override {
    {
      std::lock_guard<std::mutex> lock(m_);
      queue_.push_back(std::move(fn));
    }
    cv_.notify_all();
  }
  void RunUntil(const std::function<bool()>& done) override {
    while (!done()) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return !queue_.empty(); });
        fn = std::move(queue_.front());
        queue_.pop_front();
      }
      fn();
    }
  }
  // Runs whatever is queued now (tests).
  void RunPending() {
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard<std::mutex> lock(m_);
        if (queue_.empty()) return;
        fn = std::move(queue_.front());
        queue_.pop_front();
      }
      fn();
    }
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
};
