#pragma once
// The final class that is actually created over a message or notice class T:
// it adds the reference count (atomic, since received messages and notices
// are shared between the receive thread and the user-interface thread).

#include <atomic>
#include <cstdint>
#include <utility>

template <class T>
class RefCounted final : public T {
 public:
  template <class... Args>
  explicit RefCounted(Args&&... args) : T(std::forward<Args>(args)...) {}

  int32_t AddRef() override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t GetRefCount() const override { return count_.load(std::memory_order_acquire); }
  int32_t Release() override {
    const int32_t now = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (now == 0) delete this;
    return now;
  }

 private:
  std::atomic<int32_t> count_{0};
};
