#pragma once
// The theme files' view of an INI file: UTF-8 names and values over the
// platform's profile reader (Windows profile rules: names match without
// regard to case, the first section and key of a name win, values trimmed
// and unquoted). Strings are cut to the caller's buffer (capacity - 1).

#include <string>
#include <string_view>

#include "platform/profile/IniFile.h"

class CIniFile {
 public:
  // False when the file is missing or unreadable; the file then reads empty.
  bool Load(const std::string& path);
  void LoadText(std::string_view text) { m_ini.Parse(text); }

  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view def, size_t capacity) const;
  // As GetPrivateProfileInt: a missing or empty key gives `def`.
  int GetInt(std::string_view section, std::string_view key, int def) const;
  bool HasKey(std::string_view section, std::string_view key) const;

 private:
  platform::IniFile m_ini;
};
