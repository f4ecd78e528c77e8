#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A test stand-in for a window's thread: posted steps run in order on a
// thread of their own, as on the user-interface thread, and every other call
// the window gets is recorded as a line of text.
class PostedStepsRecorder {
 public:
  PostedStepsRecorder() : ui_{[this] { Run(); }} {}
  ~PostedStepsRecorder() { StopSteps(); }

  // Ends the step thread after the steps already posted. A derived sink calls
  // it from its own destructor, so no step outlives the sink's members.
  void StopSteps() {
    {
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
    }
    cv_.notify_all();
    if (ui_.joinable()) ui_.join();
  }

  void PostStep(std::function<void()> fn) {
    {
      std::lock_guard<std::mutex> l(m_);
      queue_.push_back(std::move(fn));
    }
    cv_.notify_all();
  }

  // Runs `fn` on the step thread and waits for it.
  void RunOnUi(std::function<void()> fn) {
    std::atomic<bool> done{false};
    PostStep([&] {
      fn();
      done = true;
    });
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void Record(std::string s) {
    std::lock_guard<std::mutex> l(m_);
    calls_.push_back(std::move(s));
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> l(m_);
    return calls_;
  }
  bool Has(const std::string& s) {
    auto c = Calls();
    return std::find(c.begin(), c.end(), s) != c.end();
  }

  std::function<void()> beforeStep;  // runs before each posted step (tests)

 private:
  void Run() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        fn = std::move(queue_.front());
        queue_.pop_front();
      }
      if (beforeStep) beforeStep();
      fn();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  bool stop_ = false;
  std::vector<std::string> calls_;
  std::thread ui_;  // last: starts once everything above exists
};
