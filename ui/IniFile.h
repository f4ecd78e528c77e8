#pragma once
// Reads an INI file the way the Windows profile functions do: section and key
// names match case-insensitively, the first section and the first key of a
// name win, blanks around names and values are dropped, a value wrapped in
// double quotes loses them, lines starting with ';' are comments. Strings are
// cut to the caller's buffer (capacity - 1 characters).

#include <map>
#include <string>
#include <string_view>

class CIniFile {
 public:
  // False when the file is missing or unreadable; the file then reads empty.
  bool Load(const std::string& path);
  void LoadText(std::string_view text);

  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view def, size_t capacity) const;
  // Decimal integer with an optional sign ("0x" hexadecimal too); a value that
  // does not start with a number reads 0; a missing or empty key gives `def`.
  int GetInt(std::string_view section, std::string_view key, int def) const;
  bool HasKey(std::string_view section, std::string_view key) const;

 private:
  const std::string* Find(std::string_view section, std::string_view key) const;
  // lower-case section -> lower-case key -> value
  std::map<std::string, std::map<std::string, std::string>> m_sections;
};
