#include "ui/IniFile.h"

#include <cstdlib>
#include <vector>

#include "platform/files/FileIo.h"
#include "platform/text/WideText.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool CIniFile::Load(const std::string& path) {
  m_sections.clear();
  std::vector<uint8_t> bytes;
  if (platform::ReadFileBytes(path, bytes) != platform::ReadStatus::Ok) return false;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A UTF-8 byte-order mark is not part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  LoadText(text);
  return true;
}

void CIniFile::LoadText(std::string_view text) {
  m_sections.clear();
  std::map<std::string, std::string>* current = nullptr;
  bool currentIsNew = false;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = Trim(text.substr(0, eol));
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      std::string name = platform::ToLowerAscii(
          Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
      auto [it, inserted] = m_sections.try_emplace(name);
      current = &it->second;
      currentIsNew = inserted;
      continue;
    }
    // Keys of a repeated section are ignored: the first section wins.
    if (current == nullptr || !currentIsNew) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key = platform::ToLowerAscii(Trim(line.substr(0, eq)));
    std::string_view value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    current->try_emplace(std::move(key), std::string(value));
  }
}

const std::string* CIniFile::Find(std::string_view section, std::string_view key) const {
  auto s = m_sections.find(platform::ToLowerAscii(section));
  if (s == m_sections.end()) return nullptr;
  auto k = s->second.find(platform::ToLowerAscii(key));
  return k == s->second.end() ? nullptr : &k->second;
}

bool CIniFile::HasKey(std::string_view section, std::string_view key) const {
  return Find(section, key) != nullptr;
}

std::string CIniFile::GetString(std::string_view section, std::string_view key,
                                std::string_view def, size_t capacity) const {
  const std::string* v = Find(section, key);
  std::string out(v ? std::string_view(*v) : def);
  if (capacity == 0) return {};
  if (out.size() > capacity - 1) out.resize(capacity - 1);
  return out;
}

int CIniFile::GetInt(std::string_view section, std::string_view key, int def) const {
  const std::string* v = Find(section, key);
  if (v == nullptr || v->empty()) return def;
  const char* s = v->c_str();
  bool negative = false;
  if (*s == '-' || *s == '+') negative = *s++ == '-';
  int base = 10;
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s += 2;
  }
  unsigned long long value = 0;
  for (; *s; ++s) {
    int d;
    if (*s >= '0' && *s <= '9') d = *s - '0';
    else if (base == 16 && *s >= 'a' && *s <= 'f') d = *s - 'a' + 10;
    else if (base == 16 && *s >= 'A' && *s <= 'F') d = *s - 'A' + 10;
    else break;
    value = value * base + d;
    if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;  // saturate; the result wraps as 32 bits
  }
  uint32_t bits = static_cast<uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<int>(bits);
}
