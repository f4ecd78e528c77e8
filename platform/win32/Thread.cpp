/*
 * Pairs a std::thread, which can only be joined without limit, with a manual-reset event that the
 * thread sets after its body returns, so Wait can time out.
 */
#include "platform/win32/Thread.h"

#include <pthread.h>

namespace platform {

Thread::Thread(std::function<void()> body, std::string name) { Start(std::move(body), std::move(name)); }

Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body, std::string name) {
  if (thread_.joinable()) return false;
  finished_->Reset();
  auto finished = finished_;
  thread_ = std::thread([body = std::move(body), finished, name = std::move(name)] {
    // Linux takes at most 15 characters plus the terminating null and rejects a longer name
    // outright.
    if (!name.empty()) pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    body();
    finished->Set();
  });
  return true;
}

uint32_t Thread::Wait(uint32_t ms) {
  // A thread never started, or already joined, counts as finished.
  if (!thread_.joinable()) return kWaitObject0;
  return finished_->Wait(ms);
}

void Thread::Join() {
  if (thread_.joinable() && !IsCurrent()) thread_.join();
}

}  // namespace platform
