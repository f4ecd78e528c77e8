#pragma once
// Small text helpers of the phonebook: cutting UTF-16 text to a number of
// units without splitting a surrogate pair, copying into fixed fields, and
// trimming.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text/WideText.h"

namespace pbtext {

// The first `units` units of `text`; a pair that would be split is dropped whole.
platform::WString CutUnits(platform::WStringView text, size_t units);
// Copies at most min(limit, capacity - 1) units (pairs kept whole) and terminates.
void CopyField(char16_t* field, size_t capacity, platform::WStringView text, size_t limit);
template <size_t N>
void CopyField(char16_t (&field)[N], platform::WStringView text, size_t limit = N - 1) {
  CopyField(field, N, text, limit);
}
template <size_t N>
platform::WString Field(const char16_t (&field)[N]) {
  return platform::FromBuffer(field, N);
}
// Trims `chars` on both sides.
platform::WString Trim(platform::WStringView text, std::u16string_view chars = u" \t\r\n");
std::string_view TrimBytes(std::string_view text, std::string_view chars);

}  // namespace pbtext
