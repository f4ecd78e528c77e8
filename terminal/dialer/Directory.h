#pragma once
// The dialing directory: the entries of the settings file ('Dial'
// resources) sorted by name, with a mark byte each (bit 0: dial in turn),
// the current, default and highlighted rows and the window's type-ahead.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/resources/ResourceFile.h"

namespace terminal {

class Directory {
 public:
  struct Entry {
    int16_t id = 0;
    std::string name;  // Mac Roman
  };
  static constexpr uint32_t kTypeAheadTicks = 60;

  // Every 'Dial' resource of `file`, sorted. The default is the entry named
  // `defaultName`, else entry 0 (and `defaultName` becomes its name).
  void Load(const ResourceFile& file, std::string& defaultName);

  // Binary search: the match, or the insertion point (`found` false).
  int findEntry(std::string_view name, bool& found) const;
  int IndexOfId(int16_t id) const;
  // Insert at `index` (-1: the sorted place); the indices follow. Returns
  // the row.
  int insertEntry(const std::string& name, int16_t id, int index = -1);
  void removeEntryAt(int index);
  // A renamed entry moves to its sorted place; returns its new row.
  int RenameEntryAt(int index, const std::string& name);

  int size() const { return static_cast<int>(entries_.size()); }
  const Entry& at(int index) const { return entries_[static_cast<size_t>(index)]; }
  bool marked(int index) const { return index >= 0 && index < size() && (marks_[static_cast<size_t>(index)] & 1); }
  // 0 clears, 1 sets, -1 toggles; true when the mark changed.
  bool setMark(int index, int value);
  int markedCount() const;
  // The first marked row after `from` (wrapping, `from` itself last); -1 none.
  int NextMarked(int from) const;

  // A typed character: the buffer restarts after 60 quiet ticks; the row
  // whose name sorts at or after the buffer (the last row at most).
  int TypeAhead(char c, uint32_t now);

  int current = -1;
  int defaultEntry = -1;
  int highlighted = -1;

 private:
  void Follow(int index, int delta);
  std::vector<Entry> entries_;
  std::vector<uint8_t> marks_;
  std::string typed_;
  uint32_t lastTyped_ = 0;
};

}  // namespace terminal
