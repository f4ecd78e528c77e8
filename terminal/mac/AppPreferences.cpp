/*
 * Keeps the preferences in a map read from the file once, at construction, and writes the whole
 * map back at a Set. Lookups use the map alone, so later changes to the file by others are not
 * seen. Comment lines are not held in the map and are gone after a write.
 */
#include "terminal/mac/AppPreferences.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/files/FileIo.h"

namespace terminal {

AppPreferences::AppPreferences(std::string path) : path_(std::move(path)) {
  std::vector<uint8_t> bytes;
  if (platform::ReadFileBytes(path_, bytes) != platform::ReadStatus::Ok) return;
  const std::string text(bytes.begin(), bytes.end());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos || eq == 0) continue;
    // The first '=' splits the line, so "a=b=c" gives "a" the value "b=c"; a repeated key keeps
    // its last value.
    values_[line.substr(0, eq)] = line.substr(eq + 1);
  }
}

std::string AppPreferences::DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string base = xdg && *xdg ? xdg : std::string(home ? home : ".") + "/.config";
  return base + "/serivue/preferences";
}

std::optional<std::string> AppPreferences::GetString(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::optional<long> AppPreferences::GetInt(const std::string& key) const {
  const auto s = GetString(key);
  if (!s || s->empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s->c_str(), &end, 10);
  // strtol stops at the first character that does not fit, so "12x" fails the end test; errno
  // catches a number out of range.
  if (errno != 0 || *end != '\0') return std::nullopt;
  return v;
}

bool AppPreferences::Set(const std::string& key, const std::string& value) {
  // Such characters would read back as a different key or as an extra line.
  if (key.empty() || key.find_first_of("=\n") != std::string::npos ||
      value.find('\n') != std::string::npos) {
    return false;
  }
  values_[key] = value;
  std::string text;
  for (const auto& [k, v] : values_) text += k + "=" + v + "\n";
  const size_t slash = path_.find_last_of('/');
  if (slash != std::string::npos) ::mkdir(path_.substr(0, slash).c_str(), 0700);
  return platform::ReplaceFileAtomically(path_, text);
}

}  // namespace terminal
