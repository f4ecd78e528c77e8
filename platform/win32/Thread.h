#pragma once
// A thread whose end can be waited for with a time-out, like a Win32 thread
// handle. The destructor joins: a Thread object never outlives its body
// silently, and nothing the body uses may be destroyed before the Thread.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/win32/Event.h"

namespace platform {

class Thread {
 public:
  Thread() = default;
  explicit Thread(std::function<void()> body, std::string name = {});
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts `body`; false when a thread already runs in this object.
  bool Start(std::function<void()> body, std::string name = {});
  // kWaitObject0 once the body has returned, kWaitTimeout after `ms`.
  uint32_t Wait(uint32_t ms = kInfinite);
  // Waits for the end without limit and releases the thread.
  void Join();
  bool Running() const { return thread_.joinable() && !finished_->IsSet(); }
  bool Started() const { return thread_.joinable(); }
  bool IsCurrent() const { return thread_.get_id() == std::this_thread::get_id(); }

 private:
  std::thread thread_;
  std::shared_ptr<Event> finished_ = Event::Create(true, false);
};

}  // namespace platform
