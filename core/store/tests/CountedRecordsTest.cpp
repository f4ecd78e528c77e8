// The counted-records loader of the stores: what it keeps and what it calls
// damage, on files made byte by byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/store/CountedRecords.h"

namespace {

// Two lists of at most 2 one-byte records, 16-bit counts.
constexpr CountedLayout kTwoLists{
    .lists = 2, .capacity = 2, .recordSize = 1, .listName = "list", .recordsName = "entries"};
// One list of at most 3 one-byte records, a signed 32-bit count.
constexpr CountedLayout kOneWide{
    .lists = 1, .wideCount = true, .capacity = 3, .recordSize = 1, .recordsName = "records"};

struct Loaded {
  std::vector<std::pair<int, uint8_t>> kept;
  std::string damage;
};

Loaded Load(const std::vector<uint8_t>& bytes, const CountedLayout& layout) {
  Loaded out;
  out.damage = LoadCountedRecords(bytes, layout, [&](int list, bool keep, platform::LeReader& r) {
    const uint8_t b = r.U8();
    if (r.Failed()) return false;
    if (keep) out.kept.emplace_back(list, b);
    return true;
  });
  return out;
}

TEST(CountedRecords, KeepsTheWholeRecordsAndNamesTheDamage) {
  using Kept = std::vector<std::pair<int, uint8_t>>;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const CountedLayout* layout;
    Kept kept;
    std::string damage;
  } cases[] = {
      {"whole file", {2, 0, 1, 0, 'a', 'b', 'c'}, &kTwoLists, {{0, 'a'}, {0, 'b'}, {1, 'c'}}, ""},
      {"empty lists", {0, 0, 0, 0}, &kTwoLists, {}, ""},
      {"short count block", {2, 0, 1}, &kTwoLists, {}, "the file is shorter than its 4-byte count block"},
      // The third record of list 0 is read over, so list 1 still gets its own.
      {"count above the capacity", {3, 0, 1, 0, 'a', 'b', 'x', 'c'}, &kTwoLists, {{0, 'a'}, {0, 'b'}, {1, 'c'}},
       "list 0 claims 3 entries"},
      {"file ends inside the records", {2, 0, 2, 0, 'a', 'b', 'c'}, &kTwoLists, {{0, 'a'}, {0, 'b'}, {1, 'c'}},
       "the file holds 7 bytes where its counts give 8"},
      {"bytes after the records", {1, 0, 0, 0, 'a', 'z'}, &kTwoLists, {{0, 'a'}},
       "the file holds 6 bytes where its counts give 5"},
      {"one wide count", {2, 0, 0, 0, 'a', 'b'}, &kOneWide, {{0, 'a'}, {0, 'b'}}, ""},
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, &kOneWide, {}, "the file claims -1 records"},
      {"short wide count", {1, 0}, &kOneWide, {}, "the file is shorter than its 4-byte count"},
      {"wide count above the capacity", {4, 0, 0, 0, 'a', 'b', 'c', 'd'}, &kOneWide, {{0, 'a'}, {0, 'b'}, {0, 'c'}},
       "the file claims 4 records"},
      {"huge count on a short file", {0xFF, 0xFF, 0xFF, 0x7F, 'a'}, &kOneWide, {{0, 'a'}},
       "the file claims 2147483647 records"},
  };
  for (const Case& c : cases) {
    const Loaded got = Load(c.bytes, *c.layout);
    EXPECT_EQ(got.kept, c.kept) << c.what;
    EXPECT_EQ(got.damage, c.damage) << c.what;
  }
}

}  // namespace
