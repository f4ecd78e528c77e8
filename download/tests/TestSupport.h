#pragma once
// Shared pieces of the download tests: a temporary folder, the progress
// values the library reported, ASCII to wide text.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/fetchwell-test-XXXXXX";
    path_ = ::mkdtemp(tmpl) ? tmpl : "/tmp";
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Every file left in the folder (a temporary file must never stay behind).
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename());
    return out;
  }

 private:
  std::string path_;
};

// Collects the values handed to the progress callback.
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
  static std::mutex& m() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<int>& values() {
    static std::vector<int> v;
    return v;
  }
};
