#pragma once
// The application's own preferences outside the settings file (the integer
// "breakSim" of the serial layer, the extra port path, the two-byte text
// switch), kept as "key=value" lines in a file of the user's configuration
// folder. Missing keys read as not set; malformed lines are skipped.

#include <map>
#include <optional>
#include <string>

namespace terminal {

constexpr const char* kBreakSimKey = "breakSim";
constexpr const char* kExtraPortKey = "extraPort";
// 1: received text is Japanese (Shift-JIS, and JIS after its escape sequences).
constexpr const char* kTwoByteKey = "twoByteText";

class AppPreferences {
 public:
  // Reads `path` now; a missing or unreadable file gives no preferences.
  explicit AppPreferences(std::string path);
  // "$XDG_CONFIG_HOME/serivue/preferences" (or ~/.config/...).
  static std::string DefaultPath();

  std::optional<std::string> GetString(const std::string& key) const;
  // The value as a decimal integer; not set when missing or not a number.
  std::optional<long> GetInt(const std::string& key) const;
  // Sets a value and writes the file (temporary file and rename).
  bool Set(const std::string& key, const std::string& value);

 private:
  std::string path_;
  std::map<std::string, std::string> values_;
};

}  // namespace terminal
