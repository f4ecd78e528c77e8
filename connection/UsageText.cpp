/*
 * Composes display text by walking strings one UTF-16 unit at a time. FormatIntegers expands a
 * translated pattern itself instead of handing it to a printf routine. UsageAlertText chooses a
 * pattern with its numbers and passes both on to it. UsageTextSanitised works alone, and none of
 * the three keeps state between calls.
 */
#include "connection/UsageText.h"

#include <vector>

using platform::WString;

WString FormatIntegers(const WString& format, std::initializer_list<int64_t> values) {
  const std::vector<int64_t> args(values);
  size_t next = 0;
  WString out;
  for (size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c != u'%') {
      out += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    // %[flags][width][l|ll](d|i|u)
    size_t j = i + 1;
    bool zero = false, left = false;
    while (j < format.size() && (format[j] == u'0' || format[j] == u'-' || format[j] == u'+' || format[j] == u' ')) {
      zero = zero || format[j] == u'0';
      left = left || format[j] == u'-';
      ++j;
    }
    // Digits are read only while the width is below 100, so it cannot exceed 999. With a fourth
    // digit, as in %1000d, the check below meets a digit instead of a letter and keeps the
    // placeholder as text.
    int width = 0;
    while (j < format.size() && format[j] >= u'0' && format[j] <= u'9' && width < 100) width = width * 10 + (format[j++] - u'0');
    while (j < format.size() && format[j] == u'l') ++j;
    if (j >= format.size() || (format[j] != u'd' && format[j] != u'i' && format[j] != u'u')) {
      out += c;  // not one of ours: kept as text
      continue;
    }
    const int64_t v = next < args.size() ? args[next] : 0;
    ++next;
    WString digits = platform::Utf8ToWide(std::to_string(v < 0 ? -v : v));
    const bool negative = v < 0;
    const size_t len = digits.size() + (negative ? 1 : 0);
    // For -5, %04d gives "-005", %4d gives two spaces and "-5", and %-4d gives "-5" and two
    // spaces. Left alignment wins over zero padding.
    if (static_cast<size_t>(width) > len) {
      const size_t pad = width - len;
      if (left) {
        digits = (negative ? WString(u"-") : WString()) + digits + WString(pad, u' ');
      } else if (zero) {
        digits = (negative ? WString(u"-") : WString()) + WString(pad, u'0') + digits;
      } else {
        digits = WString(pad, u' ') + (negative ? WString(u"-") : WString()) + digits;
      }
    } else if (negative) {
      digits = u"-" + digits;
    }
    out += digits;
    i = j;
  }
  return out;
}

WString UsageAlertText(const UsageLimitSettings& s, const WString& volumeFormat, const WString& timeFormat) {
  // The duration is held in minutes: 125 becomes 2 hours and 5 minutes.
  if (s.fluxOrDuration == 1)
    return FormatIntegers(timeFormat, {s.year, s.month, s.day, s.durationVal / 60, s.durationVal % 60});
  return FormatIntegers(volumeFormat, {s.year, s.month, s.day, s.fluxVal});
}

WString UsageTextSanitised(const WString& text) {
  WString out;
  for (char16_t c : text)
    if (c >= 0x20 && c != 0x7F) out += c;
  const size_t b = out.find_first_not_of(u' ');
  if (b == WString::npos) return {};
  out = out.substr(b, out.find_last_not_of(u' ') - b + 1);
  if (out.size() > 200) out.resize(200);
  return out;
}
