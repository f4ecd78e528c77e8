#pragma once
// The layout the counted store files share: a block of counts, one per list
// (16-bit each, or a single signed 32-bit count), then every list's records
// in order, each of a fixed size. LoadCountedRecords reads such a file and
// names what is damaged; the store keeps the whole records the file held and
// sets a damaged file aside.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/files/LeRecord.h"

struct CountedLayout {
  int lists = 1;
  bool wideCount = false;         // one signed 32-bit count in place of 16-bit ones
  uint32_t capacity = 0;          // records a list holds; further ones are read and dropped
  size_t recordSize = 0;          // a record's bytes in the file
  const char* listName = "";      // "folder": names a list in the damage text
  const char* recordsName = "";   // "messages": names the records in it

  constexpr size_t HeaderSize() const { return static_cast<size_t>(lists) * (wideCount ? 4 : 2); }
};

// Reads one record of `list` from the reader; keeps it when `keep` (a record
// past the list's capacity is only read over). False when the record could
// not be read: the file ended.
using CountedRecordReader = std::function<bool(int list, bool keep, platform::LeReader& reader)>;

// Reads `bytes` laid out as `layout`, handing each record to `read`. Returns
// why the file is damaged (short count block, a count above the capacity, a
// size that disagrees with the counts), or an empty text for a whole file.
std::string LoadCountedRecords(std::span<const uint8_t> bytes, const CountedLayout& layout,
                               const CountedRecordReader& read);
