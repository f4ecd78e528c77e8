#pragma once
// The tests' scratch folder: a private folder made with mkdtemp under the
// system's temporary folder and removed with everything in it at the end. A
// folder that cannot be made throws, so the test fails instead of writing
// somewhere else.

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

// A new private folder `<temporary folder>/<stem>-XXXXXX`; throws when none
// can be made. The caller removes it.
inline std::filesystem::path MakeTempDir(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
  return pattern;
}

// A folder made by MakeTempDir and removed with everything in it at the end.
struct TempDir {
  explicit TempDir(const std::string& stem = "dash-test") : path(MakeTempDir(stem)) {}
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return (path / name).string(); }
  std::string Dir() const { return path.string(); }

  const std::filesystem::path path;
};

}  // namespace testsupport
