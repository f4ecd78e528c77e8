/*
 * Cuts, copies and trims text without keeping state, with the field copy built on the cut so that
 * it does not split a surrogate pair either.
 */
#include "phonebook/PbText.h"

#include <algorithm>

namespace pbtext {

platform::WString CutUnits(platform::WStringView text, size_t units) {
  if (text.size() <= units) return platform::WString(text);
  size_t n = units;
  // A high surrogate whose low half would be cut off goes with it.
  if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return platform::WString(text.substr(0, n));
}

void CopyField(char16_t* field, size_t capacity, platform::WStringView text, size_t limit) {
  if (capacity == 0) return;
  // One unit is kept for the terminator: capacity 33 holds at most 32. The cut is a copy of its
  // own, so `text` may view the field being written.
  const platform::WString cut = CutUnits(text, std::min(limit, capacity - 1));
  std::copy(cut.begin(), cut.end(), field);
  // Zeroes the whole rest, so nothing of a longer earlier text remains.
  std::fill(field + cut.size(), field + capacity, u'\0');
}

platform::WString Trim(platform::WStringView text, std::u16string_view chars) {
  const size_t b = text.find_first_not_of(chars);
  if (b == platform::WStringView::npos) return {};
  const size_t e = text.find_last_not_of(chars);
  return platform::WString(text.substr(b, e - b + 1));
}

std::string_view TrimBytes(std::string_view text, std::string_view chars) {
  const size_t b = text.find_first_not_of(chars);
  if (b == std::string_view::npos) return {};
  const size_t e = text.find_last_not_of(chars);
  return text.substr(b, e - b + 1);
}

}  // namespace pbtext
