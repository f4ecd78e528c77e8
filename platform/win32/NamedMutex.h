#pragma once
// The stand-in for a named Win32 mutex used to allow one copy of a program:
// an exclusive flock on the file <name> in $XDG_RUNTIME_DIR, held until the
// object is destroyed or the process ends. Without XDG_RUNTIME_DIR the file
// is "<name>-<uid>" in the temporary folder, and must belong to the user.

#include <string>

namespace platform {

class NamedMutex {
 public:
  NamedMutex() = default;
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // True when this process now holds the mutex; false when another process
  // holds it or the file cannot be made. `folder` overrides the runtime folder.
  bool Create(const std::string& name, const std::string& folder = {});
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
