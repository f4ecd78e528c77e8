/*
 * Reads modem answers without keeping any state between calls. IsOk and IsNotFound judge how an
 * answer ended, while the parsers take numbers and texts out of a single line. Digits are checked
 * one by one, so malformed text is refused instead of being read as zero.
 */
#include "phonebook/PbAtAnswers.h"

#include "phonebook/PbText.h"

namespace pbat {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) { return platform::EqualsNoCase(a, b); }

std::string_view Trim(std::string_view s) { return pbtext::TrimBytes(s, " \t\r\n"); }

// Gives -1 for a character that is no hexadecimal digit; DecodeNameHex uses this to reject the
// group.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool IsOk(const Lines& lines) {
  if (lines.empty() || !EqualsNoCase(Trim(lines.back()), "OK")) return false;
  for (const auto& l : lines)
    if (EqualsNoCase(Trim(l), "ERROR")) return false;
  return true;
}

bool IsNotFound(const Lines& lines) {
  if (lines.empty()) return false;
  std::string_view last = Trim(lines.back());
  constexpr std::string_view kCme = "+CME ERROR:";
  if (last.size() < kCme.size() || !EqualsNoCase(last.substr(0, kCme.size()), kCme)) return false;
  return Trim(last.substr(kCme.size())) == "22";
}

bool ParseCpbsTotal(std::string_view line, int& total) {
  const size_t comma = line.rfind(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view digits = Trim(line.substr(comma + 1));
  // At most three digits keep the value between 0 and 999, so the sum below cannot overflow.
  if (digits.empty() || digits.size() > 3) return false;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  total = value;
  return true;
}

platform::WString DecodeNameHex(std::string_view hex) {
  platform::WString out;
  out.reserve(hex.size() / 4);
  // Ten digits give two units: the group starting at 8 would end at 12, past the text, and is left
  // out.
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
    int value = 0;
    bool ok = true;
    for (size_t k = 0; k < 4 && ok; ++k) {
      const int d = HexDigit(hex[i + k]);
      ok = d >= 0;
      // A bad digit adds -1 here, but ok is then false, so the value is not used.
      value = value * 16 + d;
    }
    out += ok ? static_cast<char16_t>(value) : u'\uFFFD';
  }
  return out;
}

bool ParseCpbrEntry(std::string_view line, CpbrEntry& entry) {
  entry = {};
  const size_t colon = line.find(':');
  const size_t comma = line.find(',');
  if (colon == std::string_view::npos || comma == std::string_view::npos || comma < colon) return false;
  const std::string_view indexText = Trim(line.substr(colon + 1, comma - colon - 1));
  if (indexText.empty() || indexText.size() > 6) return false;
  int index = 0;
  for (char c : indexText) {
    if (c < '0' || c > '9') return false;
    index = index * 10 + (c - '0');
  }
  entry.index = index;
  const size_t q1 = line.find('"');
  // Without a complete pair of quotes q2 stays npos, and both number and name are left empty.
  const size_t q2 = q1 == std::string_view::npos ? q1 : line.find('"', q1 + 1);
  if (q2 != std::string_view::npos)
    entry.number = pbtext::CutUnits(platform::AnsiToWide(Trim(line.substr(q1 + 1, q2 - q1 - 1))), 32);
  // The name: after the last quote once the closing one is dropped.
  std::string_view rest = Trim(line);
  if (!rest.empty()) rest.remove_suffix(1);
  const size_t q = rest.rfind('"');
  // In an answer without a name, such as 3,"+49",145, the last quote found is q2 itself, so the
  // number is not decoded as a name.
  if (q != std::string_view::npos && q > q2)
    entry.name = pbtext::CutUnits(DecodeNameHex(Trim(rest.substr(q + 1))), 32);
  return true;
}

}  // namespace pbat
