#pragma once
// A temporary folder for one test, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

class TempFolder : public testsupport::TempDir {
 public:
  TempFolder() : testsupport::TempDir("fetchwell-test") {}
  // Every file left in the folder (a temporary file must never stay behind).
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path)) out.push_back(e.path().filename());
    return out;
  }
};
