/*
 * Turns packed list bytes into a vector of strings and back, and edits that vector by item number.
 * Counts and lengths are checked on reading and cut to fit their fields on writing.
 */
#include "terminal/resources/StringList.h"

#include <algorithm>

#include "terminal/mac/BeRecord.h"

namespace terminal {

std::optional<StringList> ParseStringList(std::span<const uint8_t> data) {
  if (data.size() < 2) return std::nullopt;
  const size_t count = GetBe16(data, 0);
  StringList items;
  // Every item takes at least its length byte, so capping by the data size keeps a false count
  // from reserving far too much.
  items.reserve(std::min<size_t>(count, data.size()));
  size_t pos = 2;
  for (size_t i = 0; i < count; ++i) {
    if (pos >= data.size()) return std::nullopt;
    const size_t len = data[pos];
    if (pos + 1 + len > data.size()) return std::nullopt;
    items.emplace_back(reinterpret_cast<const char*>(data.data() + pos + 1), len);
    pos += 1 + len;
  }
  return items;
}

std::vector<uint8_t> BuildStringList(const StringList& items) {
  std::vector<uint8_t> out;
  BeWriter w(out);
  const size_t count = std::min<size_t>(items.size(), 0xFFFF);
  w.U16(static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const size_t n = std::min<size_t>(items[i].size(), 255);
    w.U8(static_cast<uint8_t>(n));
    out.insert(out.end(), items[i].begin(), items[i].begin() + n);
  }
  return out;
}

std::string GetItem(const StringList& list, int n) {
  if (n < 1 || static_cast<size_t>(n) > list.size()) return {};
  return list[n - 1];
}

bool SetItem(StringList& list, int n, std::string_view text) {
  // With 3 items, n = 10 grows the list to 10 and n = 11 is refused.
  if (n < 1 || static_cast<size_t>(n) > list.size() + 7) return false;
  bool changed = false;
  if (static_cast<size_t>(n) > list.size()) {
    list.resize(n);
    changed = true;
  }
  // Cut before comparing, so setting the same overlong text twice reports no change the second
  // time.
  const std::string value(text.substr(0, 255));
  if (list[n - 1] == value) return changed;
  list[n - 1] = value;
  return true;
}

void AppendItem(StringList& list, std::string_view text) { list.emplace_back(text.substr(0, 255)); }

}  // namespace terminal
