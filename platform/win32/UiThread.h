#pragma once
// Posting work to the user-interface thread. Windows may be touched on that
// thread only (GTK), so threads that must change a window post a function to
// it, or post and wait where they need the outcome. The GUI installs a wx
// implementation; headless code and tests use UiQueueThread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/win32/Thread.h"

namespace platform {

class IUiThread {
 public:
  virtual ~IUiThread() = default;
  // Queues `fn` to run on the user-interface thread; returns at once.
  virtual void Post(std::function<void()> fn) = 0;
  // Runs `fn` on the user-interface thread and returns when it has run. Called
  // on that thread itself, it runs `fn` at once.
  virtual void PostAndWait(std::function<void()> fn) = 0;
  virtual bool IsUiThread() const = 0;
};

// The user-interface thread in force (a UiQueueThread made on first use unless
// the GUI installed its own).
IUiThread& UiThread();
void SetUiThread(IUiThread* ui);

// A thread that runs posted functions one at a time, in order.
class UiQueueThread : public IUiThread {
 public:
  UiQueueThread();
  ~UiQueueThread() override;
  void Post(std::function<void()> fn) override;
  void PostAndWait(std::function<void()> fn) override;
  bool IsUiThread() const override;
  // Waits until every function posted so far has run (tests).
  void Drain();

 private:
  void Run();
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  bool stop_ = false;
  size_t busy_ = 0;
  std::thread::id id_;
  std::thread thread_;
};

}  // namespace platform
