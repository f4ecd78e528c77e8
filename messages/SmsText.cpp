/*
 * Turns UTF-16 text into the hexadecimal, byte-pair and single-byte forms used on the AT channel,
 * and back. AnsiToUcs2Hex widens its input and hands it to EncodeUcs2Hex; DecodeUcs2Hex rebuilds
 * the units and then filters them through the ANSI code page. The buffer functions write into the
 * caller's memory within a given capacity.
 */
#include "messages/SmsText.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodeUcs2Hex(platform::WStringView text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(text.size() * 4);
  for (char16_t unit : text) {
    hex.push_back(kDigits[(unit >> 12) & 0xF]);
    hex.push_back(kDigits[(unit >> 8) & 0xF]);
    hex.push_back(kDigits[(unit >> 4) & 0xF]);
    hex.push_back(kDigits[unit & 0xF]);
  }
  return hex;
}

std::string AnsiToUcs2Hex(std::string_view ansi) {
  return EncodeUcs2Hex(platform::AnsiToWide(ansi));
}

platform::WString DecodeUcs2Hex(std::string_view hex) {
  platform::WString units;
  // Integer division drops an incomplete last group: 10 digits give 2 units.
  const size_t count = hex.size() / 4;
  units.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    unsigned value = 0;
    bool valid = true;
    for (size_t k = 0; k < 4; ++k) {
      const int digit = HexValue(hex[i * 4 + k]);
      if (digit < 0) {
        valid = false;
        break;
      }
      // The most significant digit comes first: "0041" gives 0, 0, 4, then 65, which is 'A'.
      value = value * 16 + static_cast<unsigned>(digit);
    }
    units.push_back(valid ? static_cast<char16_t>(value) : u'\uFFFD');
  }
  // A surrogate without its partner (the modem's UCS-2 has none) becomes
  // U+FFFD on its own, so the conversion does not take the unit after it.
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    const bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
    // A high unit followed by a low one is kept and stepped over, so its low half is not then
    // taken for a lone surrogate.
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      ++i;  // a whole pair
    } else if (high || low) {
      units[i] = u'\uFFFD';
    }
  }
  return platform::AnsiToWide(platform::WideToAnsi(units));
}

size_t EncodeUcs2ByteHex(platform::WStringView text) { return text.size() * 2; }

size_t WideToUcs2Bytes(const char16_t* text, uint8_t* bytes, size_t capacity) {
  if (!text) {
    if (capacity > 0) bytes[0] = 0;
    return 0;
  }
  size_t written = 0;
  // Room for both bytes is required, so a unit is never split: capacity 5 takes two units and
  // leaves the fifth byte untouched.
  for (const char16_t* p = text; *p && written + 2 <= capacity; ++p) {
    bytes[written++] = static_cast<uint8_t>(*p >> 8);
    bytes[written++] = static_cast<uint8_t>(*p & 0xFF);
  }
  return written;
}

size_t Ucs2BytesToWide(const uint8_t* bytes, size_t size, char16_t* wide, size_t capacity) {
  if (capacity == 0) return 0;
  size_t units = 0;
  // One unit of `wide` stays reserved for the terminator, and an odd last byte is ignored.
  for (size_t i = 0; i + 1 < size && units + 1 < capacity; i += 2) {
    if (bytes[i] == 0 && bytes[i + 1] == 0) break;
    wide[units++] = static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
  }
  wide[units] = 0;
  return units;
}

size_t WideToByteString(const char16_t* text, char* buffer, size_t capacity) {
  if (!text) {
    for (size_t i = 0; i < capacity && buffer[i] != 0; ++i) buffer[i] = 0;
    return 0;
  }
  size_t i = 0;
  for (; text[i] && i < capacity; ++i) {
    // A skipped unit still advances `i`, so later characters keep their positions.
    if (text[i] <= 0xFF) buffer[i] = static_cast<char>(text[i]);
  }
  return i;
}

std::string WideToByteString(platform::WStringView text) {
  std::string bytes(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] <= 0xFF) bytes[i] = static_cast<char>(text[i]);
  }
  return bytes;
}
