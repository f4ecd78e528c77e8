/*
 * Keeps the values in one process-wide list behind a mutex, since worker threads may call Callback
 * at once; Reset must run between tests.
 */
#pragma once
// Collects the values handed to the progress callback.

#include <algorithm>
#include <mutex>
#include <vector>

class ProgressLog {
 public:
  static void Callback(int percent) {
    std::lock_guard<std::mutex> lock(m());
    values().push_back(percent);
  }
  static void Reset() {
    std::lock_guard<std::mutex> lock(m());
    values().clear();
  }
  static std::vector<int> Sorted() {
    std::lock_guard<std::mutex> lock(m());
    auto v = values();
    std::sort(v.begin(), v.end());
    return v;
  }
  static std::vector<int> InOrder() {
    std::lock_guard<std::mutex> lock(m());
    return values();
  }

 private:
  // Function-local statics let several sources include this header without a separate definition.
  static std::mutex& m() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<int>& values() {
    static std::vector<int> v;
    return v;
  }
};
