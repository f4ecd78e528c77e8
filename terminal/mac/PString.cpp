/*
 * Moves strings between length-prefixed storage and std::string, clipping each length to what the
 * field or the length byte can hold, and converts Mac Roman to and from UTF-8 by way of wide text.
 */
#include "terminal/mac/PString.h"

#include <algorithm>

#include "platform/text/WideText.h"

namespace terminal {

std::string PStrFromField(std::span<const uint8_t> field) {
  if (field.empty()) return {};
  // A length byte of 200 in a 64-byte field gives 63 characters, so the read stays inside the
  // field.
  const size_t n = std::min<size_t>(field[0], field.size() - 1);
  return std::string(reinterpret_cast<const char*>(field.data() + 1), n);
}

void PStrToField(std::span<uint8_t> field, std::string_view text) {
  if (field.empty()) return;
  const size_t n = std::min({text.size(), field.size() - 1, size_t{255}});
  field[0] = static_cast<uint8_t>(n);
  std::copy_n(text.begin(), n, field.begin() + 1);
}

void AppendPStr(std::string& out, std::string_view text) {
  const size_t n = std::min<size_t>(text.size(), 255);
  out.push_back(static_cast<char>(n));
  out.append(text.substr(0, n));
}

std::string MacRomanToUtf8(std::string_view mac) {
  return platform::WideToUtf8(platform::CodePageToWide(mac, "MACINTOSH"));
}

std::string Utf8ToMacRoman(std::string_view utf8) {
  return platform::WideToCodePage(platform::Utf8ToWide(utf8), "MACINTOSH");
}

}  // namespace terminal
