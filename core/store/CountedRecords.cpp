/*
 * Makes one forward pass over the counts and then the records, keeping the first problem as the
 * result while reading goes on, so that whole records ahead of the damage still reach the caller.
 */
#include "core/store/CountedRecords.h"

#include <vector>

std::string LoadCountedRecords(std::span<const uint8_t> bytes, const CountedLayout& layout,
                               const CountedRecordReader& read) {
  platform::LeReader r(bytes);
  const bool oneList = layout.lists == 1;
  std::vector<int64_t> declared(static_cast<size_t>(layout.lists));
  for (auto& c : declared) c = layout.wideCount ? r.I32() : r.U16();
  std::string damage;
  if (r.Failed())
    return "the file is shorter than its " + std::to_string(layout.HeaderSize()) + "-byte count" +
           (oneList ? "" : " block");

  size_t total = 0;
  for (int list = 0; list < layout.lists; ++list) {
    const int64_t count = declared[static_cast<size_t>(list)];
    if ((count < 0 || count > layout.capacity) && damage.empty())
      damage = (oneList ? std::string("the file") : std::string(layout.listName) + " " + std::to_string(list)) +
               " claims " + std::to_string(count) + " " + layout.recordsName;
    if (count <= 0) continue;
    total += static_cast<size_t>(count);
    bool ended = false;
    // Records past the capacity are still read, because the next list starts only after them.
    for (int64_t i = 0; i < count && !ended; ++i) ended = !read(list, i < layout.capacity, r);
    if (ended) break;
  }
  // With two 16-bit counts of 3 and 2 and records of 10 bytes, this gives 4 + 50 = 54.
  const size_t expected = layout.HeaderSize() + layout.recordSize * total;
  if (damage.empty() && bytes.size() != expected)
    damage = "the file holds " + std::to_string(bytes.size()) + " bytes where its count" +
             (oneList ? " gives " : "s give ") + std::to_string(expected);
  return damage;
}
