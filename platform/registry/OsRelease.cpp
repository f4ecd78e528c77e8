/*
 * Reads the system's os-release data and reduces it to a short text of up to three lines.
 * ReadOsVersionText picks the file, ParseOsRelease turns its lines into a map, and OsVersionText
 * formats three of the keys, each value passing through Cut. Malformed lines are dropped one by
 * one, so they do not spoil the rest.
 */
#include "platform/registry/OsRelease.h"

#include <cctype>

#include "platform/files/FileIo.h"
#include "platform/text/WideText.h"

namespace platform {

namespace {

constexpr size_t kMaxValueUnits = 49;

bool ValidKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// The value as the shell would read it; false for an unterminated quote.
bool Unquote(std::string_view raw, std::string& out) {
  out.clear();
  char quote = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    // Single quotes are tested first because a backslash inside them is an ordinary character;
    // elsewhere it makes the next character literal, so "a\"b" in double quotes yields a"b.
    if (quote == '\'') {
      if (c == '\'') quote = 0;
      else out += c;
    } else if (c == '\\' && i + 1 < raw.size()) {
      out += raw[++i];
    } else if (quote == '"') {
      if (c == '"') quote = 0;
      else out += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else {
      out += c;
    }
  }
  return quote == 0;
}

// At most 49 UTF-16 units (a character is never split).
std::string Cut(const std::string& value) {
  WString wide = Utf8ToWide(value);
  if (wide.size() > kMaxValueUnits) {
    size_t n = kMaxValueUnits;
    // When the 49th unit is a high surrogate, its other half lies beyond the cut, so the text ends
    // at 48 units instead.
    if (wide[n - 1] >= 0xD800 && wide[n - 1] < 0xDC00) --n;
    wide.resize(n);
  }
  return WideToUtf8(wide);
}

}  // namespace

std::map<std::string, std::string> ParseOsRelease(std::string_view text) {
  std::map<std::string, std::string> values;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    const size_t eq = line.find('=');
    // The key is not trimmed, so a space before '=' makes it invalid and the line is skipped.
    if (eq == std::string_view::npos || !ValidKey(line.substr(0, eq))) continue;
    std::string value;
    if (!Unquote(line.substr(eq + 1), value)) continue;
    // A key given twice keeps its last well-formed value.
    values[std::string(line.substr(0, eq))] = value;
  }
  return values;
}

std::string OsVersionText(const std::map<std::string, std::string>& values) {
  const auto name = values.find("NAME");
  if (name == values.end()) return {};
  std::string text = Cut(name->second) + "\n";
  const auto version = values.find("VERSION");
  // A missing VERSION still leaves its empty line, so the version number stays on the third: NAME
  // "X" and VERSION_ID "12" give "X\n\nOS Version:12".
  text += (version == values.end() ? std::string() : Cut(version->second)) + "\n";
  const auto id = values.find("VERSION_ID");
  if (id == values.end()) return text;
  return text + "OS Version:" + Cut(id->second);
}

std::string ReadOsVersionText(const std::string& root) {
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::vector<uint8_t> bytes;
    // Only a failed read moves on to the second file; a readable first file without NAME gives an
    // empty result.
    if (ReadFileBytes(root + file, bytes) != ReadStatus::Ok) continue;
    return OsVersionText(ParseOsRelease(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  }
  return {};
}

}  // namespace platform
