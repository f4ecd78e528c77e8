#pragma once
// A double-ended queue guarded by a recursive mutex. Each operation takes the
// mutex for its own duration; a caller may hold it (GetMutex with a
// ScopedMutexLock) across several operations.

#include <deque>

#include "platform/win32/CriticalSection.h"
#include "qmi/framework/ScopedMutexLock.h"

template <class T>
class SyncQueue {
 public:
  void Push(const T& value) {
    ScopedMutexLock lock(mutex_);
    items_.push_back(value);
  }
  // Copy of the first element; the queue must not be empty.
  T Front() {
    ScopedMutexLock lock(mutex_);
    return items_.front();
  }
  void Pop() {
    ScopedMutexLock lock(mutex_);
    if (!items_.empty()) items_.pop_front();
  }
  bool IsEmpty() {
    ScopedMutexLock lock(mutex_);
    return items_.empty();
  }
  size_t Size() {
    ScopedMutexLock lock(mutex_);
    return items_.size();
  }
  platform::CriticalSection& GetMutex() { return mutex_; }

 private:
  platform::CriticalSection mutex_;
  std::deque<T> items_;
};
