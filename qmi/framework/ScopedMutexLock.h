#pragma once
// Takes a (recursive) mutex for the life of a scope.

#include "platform/win32/CriticalSection.h"

class ScopedMutexLock {
 public:
  explicit ScopedMutexLock(platform::CriticalSection& mutex) : mutex_(mutex) { mutex_.Enter(); }
  ~ScopedMutexLock() { mutex_.Leave(); }
  ScopedMutexLock(const ScopedMutexLock&) = delete;
  ScopedMutexLock& operator=(const ScopedMutexLock&) = delete;

 private:
  platform::CriticalSection& mutex_;
};
