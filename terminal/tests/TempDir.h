#pragma once
// A temporary folder removed with its content at the end of a test.

#include <string>

#include "tests/support/TempDir.h"

namespace terminal::test {

class TempDir {
 public:
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  testsupport::TempDir dir_{"serivue"};
  std::string path_ = dir_.Dir();
};

}  // namespace terminal::test
