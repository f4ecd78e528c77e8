/*
 * Judges and converts the content of received files, working on one block at a time. The text test
 * and the type rules only look; ConvertReceivedText appends to the caller's buffer and needs the
 * same lastByte passed in for each block of a file, starting from 0.
 */
#include "terminal/transfer/files/TextRules.h"

#include <algorithm>
#include <cctype>

namespace terminal {

bool IsTextBlock(std::span<const uint8_t> data, char userMode) {
  int count = 0;
  for (uint8_t c : data) {
    if (c <= 3 || (c >= 5 && c <= 7) || c == 11 || (c >= 14 && c <= 25) || (c >= 28 && c <= 31)) ++count;
  }
  if (count == 0) return true;
  return userMode == 'T' && count < 10;
}

void ConvertReceivedText(std::span<const uint8_t> data, uint8_t& lastByte, std::vector<uint8_t>& out) {
  for (uint8_t c : data) {
    // NUL does not touch lastByte, so CR NUL LF still gives a single line end.
    if (c == 0) continue;
    if (c == 0x1A) break;
    // The CR was already written as LF. A block ending in CR followed by one starting with LF thus
    // yields one LF; setting lastByte to LF lets a second LF through.
    if (c == '\n' && lastByte == '\r') {
      lastByte = c;
      continue;
    }
    out.push_back(c == '\r' ? '\n' : c);
    lastByte = c;
  }
}

uint32_t FourCC(std::string_view s) {
  uint32_t v = 0;
  // Short text is padded with spaces, "AB" becoming "AB  ", and characters after the fourth are
  // ignored.
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | (i < s.size() ? static_cast<uint8_t>(s[i]) : ' ');
  return v;
}

std::string FourCCText(uint32_t t) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((t >> (24 - 8 * i)) & 0xFF);
  return s;
}

std::optional<std::pair<uint32_t, uint32_t>> GuessFileType(const std::vector<std::string>& rules,
                                                           std::span<const uint8_t> data,
                                                           std::string_view name) {
  for (const std::string& item : rules) {
    if (item.empty()) break;
    if (item.size() <= 9) continue;
    // "1ABCDEFGH.txt" gives creator ABCD and type EFGH to a name ending in .txt or .TXT; the
    // pattern starts at index 9.
    const std::string_view pattern = std::string_view(item).substr(9);
    bool match = false;
    if (item[0] == '0') {
      match = data.size() >= pattern.size() &&
              std::equal(pattern.begin(), pattern.end(), data.begin(),
                         [](char p, uint8_t d) { return static_cast<uint8_t>(p) == d; });
    } else if (item[0] == '1') {
      match = name.size() >= pattern.size() &&
              std::equal(pattern.begin(), pattern.end(), name.end() - static_cast<std::ptrdiff_t>(pattern.size()),
                         [](char a, char b) {
                           // The casts matter: tolower is undefined for negative values, which a
                           // plain char above 127 may have.
                           return std::tolower(static_cast<unsigned char>(a)) ==
                                  std::tolower(static_cast<unsigned char>(b));
                         });
    }
    if (match) return std::make_pair(FourCC(item.substr(1, 4)), FourCC(item.substr(5, 4)));
  }
  return std::nullopt;
}

}  // namespace terminal
