/*
 * Manages macro sets as string-list resources in the settings file. list() is read afresh from the
 * resources for each lookup, so names and ids are not cached and need no update after a change.
 * Rename, Remove and Store change the file in memory and then flush it, while Use only changes the
 * current entry and marks it changed.
 */
#include "terminal/session/MacroSets.h"

#include <algorithm>
#include <cctype>

#include "terminal/settings/ProgramResources.h"

namespace terminal {

// The casts matter because tolower is undefined for negative values, which Mac Roman bytes above
// 127 would be where char is signed.
bool MacNameLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

namespace {
// Equality comes from the sort order, so the duplicate test and the sorting ignore case in the
// same way.
bool SameName(const std::string& a, const std::string& b) { return !MacNameLess(a, b) && !MacNameLess(b, a); }
}  // namespace

std::vector<MacroSet> MacroSets::list() const {
  std::vector<MacroSet> sets;
  for (const Resource& r : s_.file().resources()) {
    if (r.type == kStrListType && r.hasName && IsSetId(r.id)) sets.push_back({r.name, r.id});
  }
  if (!s_.file().Has(kStrListType, kDefaultSetId) && s_.program().Has(kStrListType, kDefaultSetId)) {
    sets.push_back({"Default", kDefaultSetId});
  }
  std::stable_sort(sets.begin(), sets.end(), [](const MacroSet& a, const MacroSet& b) { return MacNameLess(a.name, b.name); });
  return sets;
}

std::string MacroSets::nameOf(int16_t id) const {
  for (const MacroSet& m : list()) {
    if (m.id == id) return m.name;
  }
  return {};
}

bool MacroSets::NameTaken(const std::string& name, int16_t except) const {
  for (const MacroSet& m : list()) {
    if (m.id != except && SameName(m.name, name)) return true;
  }
  return false;
}

std::string MacroSets::NewSetName(const std::string& entryName) const {
  // Cutting the entry's name to 26 characters leaves room for the four of " set" within 30.
  std::string name = entryName.substr(0, kMaxNameLength - 4) + " set";
  if (!NameTaken(name, -1)) return name;
  name += "1";
  // Counting the last character up: "1" to "9", then on through the
  // characters after it.
  while (NameTaken(name, -1) && static_cast<unsigned char>(name.back()) < 255) name.back() = static_cast<char>(name.back() + 1);
  return name;
}

MacroSets::Result MacroSets::Rename(int16_t id, const std::string& name) {
  if (id == kDefaultSetId) return Result::kDefaultSet;
  if (name.empty() || name.size() > kMaxNameLength) return Result::kBadName;
  // The set's own id is left out of the check, so a rename that changes only the case of its name
  // is allowed.
  if (NameTaken(name, id)) return Result::kNameTaken;
  if (!s_.file().Rename(kStrListType, id, name)) return Result::kFailed;
  // A failed flush gives kFailed although the rename has already been made in memory.
  return s_.flushSettingsFile() == 0 ? Result::kOk : Result::kFailed;
}

MacroSets::Result MacroSets::Remove(int16_t id) {
  if (id == kDefaultSetId) return Result::kDefaultSet;
  if (!IsSetId(id) || !s_.file().Remove(kStrListType, id)) return Result::kFailed;
  if (s_.entry.macroSetId() == id) {
    s_.entry.set_macroSetId(kDefaultSetId);
    s_.entryChanged = true;
  }
  return s_.flushSettingsFile() == 0 ? Result::kOk : Result::kFailed;
}

void MacroSets::Use(int16_t id) {
  // Choosing the set already in use must not mark the entry changed.
  if (s_.entry.macroSetId() == id) return;
  s_.entry.set_macroSetId(id);
  s_.entryChanged = true;
}

int16_t MacroSets::Store(int16_t id, const std::string& name, const StringList& list) {
  ResourceFile& file = s_.file();
  const std::vector<uint8_t> data = BuildStringList(list);
  if (id < 0) {
    const int free = file.UniqueId(kStrListType, kFirstSetId);
    // The free id is checked while still an int, before it is narrowed and used.
    if (free < 0 || free > kLastSetId || !file.Add(kStrListType, static_cast<int16_t>(free), name, data)) return -1;
    id = static_cast<int16_t>(free);
    Use(id);
  } else if (Resource* r = file.Get(kStrListType, id)) {
    // Identical data returns early, with neither a change mark nor a flush.
    if (r->data == data) return id;
    r->data = data;
    // The data was replaced through the resource's pointer, so the file has to be told.
    file.MarkChanged();
  } else {
    // Only among the program's resources: copied under the same id.
    if (!file.Add(kStrListType, id, std::string("Default"), data)) return -1;
  }
  s_.flushSettingsFile();
  return id;
}

StringList MacroSets::BuildList(const std::vector<std::string>& titles, const std::vector<std::string>& texts) {
  StringList list;
  // The result has 20 strings whatever the input sizes: macro 3 has its title at index 4 and its
  // text at 5. Missing parts are empty and extra ones are dropped.
  for (size_t i = 0; i < 10; ++i) {
    list.push_back(i < titles.size() ? titles[i] : std::string());
    list.push_back(i < texts.size() ? texts[i] : std::string());
  }
  return list;
}

}  // namespace terminal
