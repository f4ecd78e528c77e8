#pragma once
// The macro sets of the settings file: named string lists with id 0 (the
// default set) or 2000-2500, each holding ten pairs of title and text. The
// sets dialog lists, renames and deletes them; the editor builds a set and
// stores it (a new set under the first free id from 2000, which becomes the
// entry's). Every change is flushed to the settings file at once.

#include <cstdint>
#include <string>
#include <vector>

#include "terminal/resources/StringList.h"
#include "terminal/settings/SettingsFile.h"

namespace terminal {

struct MacroSet {
  std::string name;  // Mac Roman
  int16_t id = 0;
};

class MacroSets {
 public:
  static constexpr int16_t kDefaultSetId = 0, kFirstSetId = 2000, kLastSetId = 2500;
  static constexpr size_t kMaxNameLength = 30;

  explicit MacroSets(SettingsFile& settings) : s_(settings) {}

  // The sets, sorted by name (case-blind); the program's default set when
  // the settings file lacks it.
  std::vector<MacroSet> list() const;
  // The name of a set, "" when there is none of that id.
  std::string nameOf(int16_t id) const;
  // The name a new set gets: the entry's name and " set", with "1" appended
  // and its last character counted up until no set has it.
  std::string NewSetName(const std::string& entryName) const;

  enum class Result { kOk, kBadName, kNameTaken, kDefaultSet, kFailed };
  // Renames set `id` (1-30 characters, a name no other set has; never the
  // default set) and flushes the file.
  Result Rename(int16_t id, const std::string& name);
  // Removes set `id` (never the default set) and flushes the file; an
  // entry using it falls back to the default set.
  Result Remove(int16_t id);
  // Makes set `id` the entry's.
  void Use(int16_t id);
  // Stores the editor's list: `id` < 0 adds a new set named `name` under
  // the first free id from 2000 and makes it the entry's; an existing set
  // of the file is replaced when it changed; a set found only among the
  // program's resources is copied into the file as "Default". The set's id,
  // or -1 when it could not be added.
  int16_t Store(int16_t id, const std::string& name, const StringList& list);

  // The editor's list from ten titles and ten texts, and back.
  static StringList BuildList(const std::vector<std::string>& titles, const std::vector<std::string>& texts);

 private:
  bool IsSetId(int16_t id) const { return id == kDefaultSetId || (id >= kFirstSetId && id <= kLastSetId); }
  bool NameTaken(const std::string& name, int16_t except) const;
  SettingsFile& s_;
};

// Case-blind comparison of Mac Roman names.
bool MacNameLess(const std::string& a, const std::string& b);

}  // namespace terminal
