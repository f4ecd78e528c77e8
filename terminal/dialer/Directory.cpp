/*
 * Keeps entries and their mark bytes in two parallel vectors, so a row number means the same entry
 * in both. Insertion and removal change both, then shift the three remembered rows through Follow;
 * loading and renaming build on these steps. Lookup, sorted placement and type-ahead share one
 * binary search, which needs the entries in CompareEntryNames order.
 */
#include "terminal/dialer/Directory.h"

#include <algorithm>

#include "terminal/dialer/DialRules.h"
#include "terminal/settings/ProgramResources.h"

namespace terminal {

void Directory::Load(const ResourceFile& file, std::string& defaultName) {
  entries_.clear();
  marks_.clear();
  // Reset before the inserts, because Follow leaves negative rows alone.
  current = defaultEntry = highlighted = -1;
  for (const Resource& r : file.resources()) {
    if (r.type == kDialType) insertEntry(r.name, r.id);
  }
  bool found = false;
  const int d = defaultName.empty() ? -1 : findEntry(defaultName, found);
  if (found) {
    defaultEntry = d;
  } else if (!entries_.empty()) {
    defaultEntry = 0;
    defaultName = entries_[0].name;
  }
}

int Directory::findEntry(std::string_view name, bool& found) const {
  int lo = 0, hi = size();
  // Narrows to the first row not below the name, so a new duplicate goes ahead of its equals.
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (CompareEntryNames(entries_[static_cast<size_t>(mid)].name, name) < 0) lo = mid + 1;
    else hi = mid;
  }
  found = lo < size() && CompareEntryNames(entries_[static_cast<size_t>(lo)].name, name) == 0;
  return lo;
}

int Directory::IndexOfId(int16_t id) const {
  for (int i = 0; i < size(); ++i) {
    if (entries_[static_cast<size_t>(i)].id == id) return i;
  }
  return -1;
}

void Directory::Follow(int index, int delta) {
  for (int* i : {&current, &defaultEntry, &highlighted}) {
    if (*i < 0) continue;
    // Removing row 2 turns a remembered 2 into -1 and 4 into 3; inserting at 2 turns 2 into 3.
    if (delta < 0 && *i == index) *i = -1;
    else if (*i >= index) *i += delta;
  }
}

int Directory::insertEntry(const std::string& name, int16_t id, int index) {
  bool found = false;
  // An index in range is taken as given, without a check that it keeps the sort order.
  if (index < 0 || index > size()) index = findEntry(name, found);
  entries_.insert(entries_.begin() + index, Entry{id, name});
  marks_.insert(marks_.begin() + index, 0);
  Follow(index, 1);
  return index;
}

void Directory::removeEntryAt(int index) {
  if (index < 0 || index >= size()) return;
  entries_.erase(entries_.begin() + index);
  marks_.erase(marks_.begin() + index);
  Follow(index, -1);
}

int Directory::RenameEntryAt(int index, const std::string& name) {
  if (index < 0 || index >= size()) return index;
  // Copied first, since the name may refer into the entry about to be erased.
  const Entry e{entries_[static_cast<size_t>(index)].id, name};
  const uint8_t mark = marks_[static_cast<size_t>(index)];
  const bool wasCurrent = current == index, wasDefault = defaultEntry == index, wasHigh = highlighted == index;
  removeEntryAt(index);
  const int at = insertEntry(e.name, e.id);
  marks_[static_cast<size_t>(at)] = mark;
  if (wasCurrent) current = at;
  if (wasDefault) defaultEntry = at;
  if (wasHigh) highlighted = at;
  return at;
}

bool Directory::setMark(int index, int value) {
  if (index < 0 || index >= size()) return false;
  uint8_t& m = marks_[static_cast<size_t>(index)];
  const uint8_t before = m;
  if (value < 0) m ^= 1;
  else if (value == 0) m &= static_cast<uint8_t>(~1);
  else m |= 1;
  return m != before;
}

int Directory::markedCount() const {
  return static_cast<int>(std::count_if(marks_.begin(), marks_.end(), [](uint8_t m) { return m & 1; }));
}

int Directory::NextMarked(int from) const {
  const int n = size();
  for (int step = 1; step <= n; ++step) {
    // With four rows and `from` 3 this visits 0, 1, 2, 3; any negative start visits row 0 first.
    const int i = ((from < 0 ? -1 : from) + step) % n;
    if (marked(i)) return i;
  }
  return -1;
}

int Directory::TypeAhead(char c, uint32_t now) {
  // Unsigned subtraction keeps the gap right when the tick counter wraps; a gap of exactly 60
  // still continues the buffer.
  if (typed_.empty() || now - lastTyped_ > kTypeAheadTicks) typed_.clear();
  lastTyped_ = now;
  if (typed_.size() < 31) typed_ += c;
  if (entries_.empty()) return -1;
  bool found = false;
  return std::min(findEntry(typed_, found), size() - 1);
}

}  // namespace terminal
