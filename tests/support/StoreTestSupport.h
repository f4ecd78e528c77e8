#pragma once
// Helpers shared by the data-store tests: a scratch folder, whole-file reads
// and writes, the committed fixtures, and a notifier that records what the
// stores would show.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/store/StoreNotifier.h"
#include "tests/support/TempDir.h"

namespace storetest {

struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("store-test") {}
};

inline std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A committed fixture, e.g. Fixture("messages/tests/fixtures/SmsData.dat").
inline std::vector<uint8_t> Fixture(const std::string& relative) {
  return ReadAll(std::string(DASH_SOURCE_DIR) + "/" + relative);
}

// Every file in `dir` whose name starts with `stem` + ".bad".
inline std::vector<std::string> KeptAside(const TempDir& dir, const std::string& stem) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    if (e.path().filename().string().rfind(stem + ".bad", 0) == 0) out.push_back(e.path().string());
  return out;
}

struct RecordingNotifier : IStoreNotifier {
  std::vector<std::pair<platform::WString, StoreBox>> texts;
  std::vector<int> langMessages;
  std::vector<std::string> keptAside;  // the paths they were moved to
  std::vector<std::string> saveFailures;

  void ShowText(const platform::WString& text, StoreBox box) override { texts.emplace_back(text, box); }
  void ShowLangMessage(int id) override { langMessages.push_back(id); }
  void FileKeptAside(const std::string&, const std::string& keptAs, const std::string&) override {
    keptAside.push_back(keptAs);
  }
  void SaveFailed(const std::string& path, const std::string&) override { saveFailures.push_back(path); }
};

}  // namespace storetest
