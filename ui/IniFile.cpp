/*
 * Widens the UTF-8 names for lookups in the wrapped reader and converts text results back to
 * UTF-8.
 */
#include "ui/IniFile.h"

#include "platform/text/WideText.h"

using platform::Utf8ToWide;

bool CIniFile::Load(const std::string& path) {
  return m_ini.Load(path) == platform::ReadStatus::Ok;
}

std::string CIniFile::GetString(std::string_view section, std::string_view key,
                                std::string_view def, size_t capacity) const {
  if (capacity == 0) return {};
  auto v = m_ini.Find(Utf8ToWide(section), Utf8ToWide(key));
  platform::WString text = v ? *v : Utf8ToWide(def);
  // The cut counts wide units before conversion, and applies to the default too: capacity 4 keeps
  // three units, which can take more than three bytes in UTF-8.
  if (text.size() > capacity - 1) text.resize(capacity - 1);
  return platform::WideToUtf8(text);
}

int CIniFile::GetInt(std::string_view section, std::string_view key, int def) const {
  return m_ini.GetInt(Utf8ToWide(section), Utf8ToWide(key), def);
}

bool CIniFile::HasKey(std::string_view section, std::string_view key) const {
  return m_ini.Find(Utf8ToWide(section), Utf8ToWide(key)).has_value();
}
