// The operating system's release file (/etc/os-release) as the About and
// device-information windows read it. Invariants: every key read is a
// shell name, no value holds a line end, the text is empty exactly when
// NAME is missing, its name and version lines hold at most 49 UTF-16 units,
// and reading the file gives the text that parsing its bytes gives.

#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/registry/OsRelease.h"
#include "platform/text/WideText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder scratch;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto values = platform::ParseOsRelease(bytes);
  for (const auto& [key, value] : values) {
    fuzz::Check(!key.empty(), "an empty key");
    for (const char c : key)
      fuzz::Check((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_',
                  "a key that is no shell name");
    fuzz::Check(value.find('\n') == std::string::npos, "a value with a line end");
  }
  const std::string text = platform::OsVersionText(values);
  fuzz::Check(text.empty() == (values.count("NAME") == 0), "a text without NAME, or none with it");
  if (!text.empty()) {
    const size_t first = text.find('\n');
    fuzz::Check(first != std::string::npos, "no name line");
    const size_t second = text.find('\n', first + 1);
    fuzz::Check(second != std::string::npos, "no version line");
    fuzz::Check(platform::Utf8ToWide(text.substr(0, first)).size() <= 49, "a name longer than 49 units");
    fuzz::Check(platform::Utf8ToWide(text.substr(first + 1, second - first - 1)).size() <= 49,
                "a version longer than 49 units");
  }
  scratch.Clear();
  std::filesystem::create_directories(scratch.File("etc"));
  scratch.Write("etc/os-release", data, size);
  fuzz::Check(platform::ReadOsVersionText(scratch.Path()) == text, "the file reads otherwise than its bytes");
  return 0;
}
