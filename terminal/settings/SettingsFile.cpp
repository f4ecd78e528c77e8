/*
 * Keeps settings in memory beside the resource file they came from and moves data between the two.
 * Loading reads the file, repairs or fills in older content and leaves the global record and list
 * in memory; selecting an entry then copies its record and string list into the current-entry
 * fields. Callers edit those copies, and the save methods compare them with the stored resources,
 * put back what differs and have the whole file written. Load a file before selecting an entry,
 * and settle unsaved edits with confirmEntrySave before selecting another, since selection
 * overwrites them.
 */
#include "terminal/settings/SettingsFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/files/FileIo.h"

namespace terminal {

namespace {
constexpr int16_t kFirstEntryId = 3000;
// The search for a free list number starts here when an entry cannot use its own number.
constexpr int16_t kFirstNewListId = 3500;
constexpr int16_t kPrefsId = 1;
// The template's number differs from that of the file's record, so Lookup with kPrefsId does not
// find it; LoadPrefs asks for it explicitly.
constexpr int16_t kPrefsTemplateId = 0;
constexpr int16_t kMacroSetId = 0;

// The entry's name is part of the key, so a password stored under one name is not found under
// another.
std::string Key(const std::string& entryName) { return "entry:" + entryName; }
}  // namespace

// The program's resources and the credential store are held by reference and must outlive this
// object. The reporter may be left empty.
SettingsFile::SettingsFile(const ResourceFile& program, ICredentialStore& credentials,
                           Reporter report)
    : program_(program), credentials_(credentials), report_(std::move(report)) {}

// A resource in the settings file hides the program's one of the same type and number. The pointer
// refers to storage inside the resource file, so do not keep it across an Add.
const Resource* SettingsFile::Lookup(ResType type, int16_t id) const {
  if (const Resource* r = file_.Get(type, id)) return r;
  return program_.Get(type, id);
}

StringList SettingsFile::ReadList(int16_t id) const {
  const Resource* r = Lookup(kStrListType, id);
  if (!r) return {};
  // A malformed list in the settings file gives an empty list; the program's list of that number
  // is not tried instead.
  return ParseStringList(r->data).value_or(StringList{});
}

// Writes to the settings file only, so storing a list that came from the program makes a copy that
// hides the original. Equal bytes leave the file unmarked. Nothing reaches the disk until a later
// save.
bool SettingsFile::StoreListResource(int16_t id, const StringList& list) {
  Resource* r = file_.Get(kStrListType, id);
  std::vector<uint8_t> data = BuildStringList(list);
  if (!r) return file_.Add(kStrListType, id, std::nullopt, std::move(data));
  if (r->data != data) {
    r->data = std::move(data);
    file_.MarkChanged();
  }
  return true;
}

// A file beside the program wins, but is not created there. After any error on it, not just a
// missing file, the preferences folder is tried. The mkdir result is ignored because the call also
// fails when the folder already exists.
int SettingsFile::openSettingsFile(const std::string& programFolder, const std::string& prefsFolder) {
  const std::string name = GetItem(ParseStringList(program_.Get(kStrListType, kFileNamesListId)->data)
                                       .value_or(StringList{}),
                                   1);
  if (loadSettingsFile(platform::JoinPath(programFolder, name), false) == kNoErr) return kNoErr;
  ::mkdir(prefsFolder.c_str(), 0700);
  return loadSettingsFile(platform::JoinPath(prefsFolder, name), true);
}

// The order matters: an older file's global list is built from the record, and the profile is
// found through the global list. No entry is selected afterwards, even when loading fails.
int SettingsFile::loadSettingsFile(const std::string& path, bool mayCreate) {
  entryId = -1;
  ResourceFile loaded;
  int err = ReadOrCreate(path, mayCreate, loaded);
  if (err != kNoErr) return err;
  // Replaced only after a successful read, so an unreadable file leaves the resources held so far
  // in place.
  file_ = std::move(loaded);
  bool changed = false;
  if ((err = LoadPrefs(changed)) != kNoErr) return err;
  if ((err = LoadGlobalList(changed)) != kNoErr) return err;
  // The default entry's name.
  if (file_.GetNamed(kDialType, GetItem(globalList, kDefaultEntryItem))) {
    // Only the name is taken here; the record is loaded by selectEntry. The name stays as it was
    // when the file has no such entry.
    currentEntryName = GetItem(globalList, kDefaultEntryItem);
  }
  LoadProfile(changed);
  FillColours();
  if ((changed || file_.changed()) && (err = flushSettingsFile()) != kNoErr) return err;
  // Runs after the flush, so these corrections do not cause a write while loading.
  FixUpPrefs();
  return kNoErr;
}

// Only a missing file is created. The new one gets an entry and a macro set; its settings record
// and global list are added by the load steps that follow, which then save it again.
int SettingsFile::ReadOrCreate(const std::string& path, bool mayCreate, ResourceFile& loaded) {
  std::string why;
  int err = loaded.Load(path, &why);
  // An unreadable or malformed file is left as it is.
  if (err != kFnfErr || !mayCreate) return err;
  // A new file: the program's default entry and macro set.
  const Resource* tmpl = program_.GetNamed(kDialType, ".Default");
  if (!tmpl) tmpl = const_cast<ResourceFile&>(program_).First(kDialType);
  loaded = ResourceFile();
  loaded.setPath(path);
  // Stored as "Local" because the settings template names that as the default entry, which
  // loadSettingsFile looks up by name.
  if (tmpl) loaded.Add(kDialType, kFirstEntryId, "Local", tmpl->data);
  if (const Resource* macros = program_.Get(kStrListType, kMacroSetId)) {
    loaded.Add(kStrListType, kMacroSetId, "Default", macros->data);
  }
  std::string createWhy;
  if ((err = loaded.Save(&createWhy)) != kNoErr) Report(err, 17);
  return err;
}

int SettingsFile::LoadPrefs(bool& changed) {
  // The global settings record; a missing one comes from the program's
  // template, a short one is lengthened.
  prefs = PrefsRec{};
  Resource* pr = file_.Get(kPrefsType, kPrefsId);
  if (!pr) {
    const Resource* t = program_.Get(kPrefsType, kPrefsTemplateId);
    if (!t || !file_.Add(kPrefsType, kPrefsId, std::nullopt, t->data)) {
      Report(kAddResFailed, 18);
      return kAddResFailed;
    }
    pr = file_.Get(kPrefsType, kPrefsId);
    changed = true;
  }
  // Copies no more than either side holds. Bytes beyond the record's size stay in the resource,
  // and savePrefs leaves them alone too.
  std::copy_n(pr->data.begin(), std::min(pr->data.size(), PrefsRec::kSize), prefs.bytes.begin());
  if (pr->data.size() < PrefsRec::kSize) {
    pr->data.assign(prefs.bytes.begin(), prefs.bytes.end());
    file_.MarkChanged();
    changed = true;
  }
  return kNoErr;
}

int SettingsFile::LoadGlobalList(bool& changed) {
  if (const Resource* gl = file_.Get(kStrListType, kGlobalListId)) {
    auto parsed = ParseStringList(gl->data);
    if (!parsed) return kMapReadErr;
    globalList = *parsed;
    // The copy savePrefs compares with to see whether the list was edited.
    storedGlobal_ = globalList;
    return kNoErr;
  }
  // An older file: the list is made from the record and the modem profile.
  file_.Rename(kStrListType, kMacroSetId, "Default");
  const Resource* profile = file_.GetNamed(kStrListType, prefs.profileName());
  if (!profile) profile = program_.GetNamed(kStrListType, prefs.profileName());
  const StringList profileItems =
      profile ? ParseStringList(profile->data).value_or(StringList{}) : ReadList(kDefaultProfileId);
  const StringList fonts{"Monospace"};
  // Positions must match GlobalItem. Item 4 takes the profile's item 5, its initialisation:
  // "ATZ\r" for "Generic modem".
  globalList = {"",
                fonts.front(),
                prefs.profileName(),
                GetItem(profileItems, 5),
                prefs.defaultEntryName(),
                "",
                "",
                "",
                "",
                "",
                "*70,",
                "9,",
                "",
                "",
                ""};
  if (!file_.Add(kStrListType, kGlobalListId, std::nullopt, BuildStringList(globalList))) {
    Report(kAddResFailed, 18);
    return kAddResFailed;
  }
  changed = true;
  storedGlobal_ = globalList;
  return kNoErr;
}

// Turns the profile's name into a number, trying the file, then the program, then the default. A
// malformed profile is left untouched, and so is the item count.
void SettingsFile::LoadProfile(bool& changed) {
  profileId = kDefaultProfileId;
  const std::string profileName = GetItem(globalList, kProfileNameItem);
  if (const Resource* p = file_.GetNamed(kStrListType, profileName)) profileId = p->id;
  else if (const Resource* q = program_.GetNamed(kStrListType, profileName)) profileId = q->id;
  const Resource* profileRes = Lookup(kStrListType, profileId);
  std::optional<StringList> profile =
      profileRes ? ParseStringList(profileRes->data) : std::optional<StringList>(StringList{});
  if (!profile) return;
  // Fewer than ten items means there are no result strings. The rebuilt item 6 is one byte long,
  // so a completed profile does not meet the second condition again.
  if (profile->size() < 10 || GetItem(*profile, 6).size() == 7) {
    // An older profile: rebuilt with the result strings.
    StringList rebuilt;
    for (int i = 1; i <= 9; ++i) {
      std::string item = GetItem(*profile, i);
      if (i == 6 && item.size() == 7) item = "\r";
      rebuilt.push_back(item);
    }
    const StringList source =
        profile->size() <= 9
            ? ParseStringList(program_.Get(kStrListType, kDefaultProfileId)->data).value_or(StringList{})
            : *profile;
    // The first empty item ends the copy. From the program's default profile of 17 items, items 10
    // to 17 are taken.
    for (int i = 10; i <= 49; ++i) {
      const std::string item = GetItem(source, i);
      if (item.empty()) break;
      rebuilt.push_back(item);
    }
    // A profile found only in the program cannot be changed there, so the rebuilt one is added to
    // the file under the same number and name.
    if (!file_.Has(kStrListType, profileId)) {
      file_.Add(kStrListType, profileId,
                profileRes && profileRes->hasName ? std::optional(profileRes->name) : std::nullopt,
                BuildStringList(rebuilt));
    } else {
      StoreListResource(profileId, rebuilt);
    }
    changed = true;
    profile = rebuilt;
  }
  profileItemCount = profile->size();
}

void SettingsFile::FillColours() {
  // Colours all zero take the program's.
  bool zero = true;
  // Twelve zero bytes at the start of the table decide for all of it.
  for (size_t i = 0; i < 12; ++i) zero = zero && prefs.bytes[PrefsRec::kColourOffset + i] == 0;
  if (!zero) return;
  if (const Resource* t = program_.Get(kPrefsType, kPrefsTemplateId);
      t && t->data.size() >= PrefsRec::kColourOffset + PrefsRec::kColourBytes) {
    std::copy_n(t->data.begin() + PrefsRec::kColourOffset, PrefsRec::kColourBytes,
                prefs.bytes.begin() + PrefsRec::kColourOffset);
  }
}

// Replaces particular old values: an input buffer of 4096 becomes 16384 while 4097 stays, and a
// file buffer changes only if it is exactly 8192.
void SettingsFile::FixUpPrefs() {
  // In memory, saved with the record.
  if (prefs.inputBufferSize() <= 4096) prefs.set_inputBufferSize(16384);
  if (prefs.fileBufferSize() == 8192) prefs.set_fileBufferSize(16384);
  if (prefs.printFontSize() == 60) prefs.set_printFontSize(12);
  if (prefs.binaryType() == OSType("qDAT")) {
    prefs.set_binaryCreator(OSType("????"));
    prefs.set_binaryType(OSType("????"));
  }
}

// Writes the resources as they stand; edits still in prefs, globalList, entry or entryList are not
// included.
int SettingsFile::flushSettingsFile() {
  std::string why;
  const int err = file_.Save(&why);
  if (err != kNoErr) Report(err, 19);
  return err;
}

// An unknown number changes nothing. Otherwise the current entry's fields are overwritten.
int SettingsFile::selectEntry(int16_t id) {
  Resource* r = file_.Get(kDialType, id);
  if (!r) return kResNotFound;
  entry = DialRec{};
  std::copy_n(r->data.begin(), std::min(r->data.size(), DialRec::kSize), entry.bytes.begin());
  entryList = ReadList(entry.entryListId());
  entryId = id;
  currentEntryName = r->name;
  appendFileRef = GetItem(entryList, kAppendFileItem);
  // The speed is written back in its full form.
  setEntrySpeed(entry, entrySpeed(entry));
  // The resource gets the same speed, so the rewritten form does not count as a difference in
  // confirmEntrySave. The file is not marked for this.
  if (r->data.size() >= DialRec::kSize) {
    PutBe32(std::span<uint8_t>(r->data), DialRec::k_speed, entry.speed());
  }
  if (entry.backspaceChar() == 0) entry.set_backspaceChar(8);
  // A zero byte timeout stands for all four being unset, so the other three are replaced even if
  // they hold values.
  if (entry.byteTimeout() == 0) {
    entry.set_byteTimeout(80);
    entry.set_blockTimeout(100);
    entry.set_sendTimeout(60);
    entry.set_receiveTimeout(10);
  }
  entryChanged = false;
  return kNoErr;
}

// The item is cleared only after the store has accepted the password, so a refusal does not lose
// it. An empty item leaves the store's password alone.
bool SettingsFile::MovePasswordToStore(const std::string& entryName, StringList& list) {
  const std::string password = GetItem(list, kPasswordItem);
  if (password.empty()) return true;
  if (!credentials_.Set(Key(entryName), password)) return false;
  SetItem(list, kPasswordItem, "");
  return true;
}

int SettingsFile::saveEntry(std::optional<int16_t> id) {
  if (id) {
    if (!file_.Has(kDialType, *id)) return kResNotFound;
    // The caller has already altered the resource, so the file is marked without comparing
    // anything.
    file_.MarkChanged();
  } else {
    if (!file_.Has(kDialType, entryId)) {
      Report(kResNotFound, 20);
      return kResNotFound;
    }
    SetItem(entryList, kAppendFileItem, appendFileRef);
    // Worked on as a copy: if the store refuses, entryList still holds the password and nothing is
    // written.
    StringList toStore = entryList;
    if (!MovePasswordToStore(currentEntryName, toStore)) {
      Report(kIoErr, 20);
      return kIoErr;
    }
    entryList = toStore;
    const int16_t listId = entry.entryListId();
    // ReadList can also find the program's list, so equal content does not prove that the file has
    // its own; hence the second test.
    if (ReadList(listId) != entryList || !file_.Has(kStrListType, listId)) {
      StoreListResource(listId, entryList);
    }
    // Storing the list may have added a resource and moved the others in
    // memory: look the entry up only now.
    Resource* r = file_.Get(kDialType, entryId);
    std::vector<uint8_t> bytes(entry.bytes.begin(), entry.bytes.end());
    if (r->data != bytes) {
      r->data = std::move(bytes);
      file_.MarkChanged();
    }
  }
  std::string why;
  const int err = file_.Save(&why);
  if (err != kNoErr) {
    Report(err, 20);
    return err;
  }
  entryChanged = false;
  return kNoErr;
}

// Patches only the date in the resource, so other unsaved edits stay out of the file. Passing the
// number to saveEntry keeps it from storing the whole current entry.
int SettingsFile::stampLastCall(uint32_t macDate) {
  entry.set_lastCall(macDate);
  Resource* r = file_.Get(kDialType, entryId);
  if (!r) return kResNotFound;
  // Lengthened first so that the date's offset lies within the data.
  if (r->data.size() < DialRec::kSize) r->data.resize(DialRec::kSize, 0);
  PutBe32(std::span<uint8_t>(r->data), DialRec::k_lastCall, macDate);
  file_.MarkChanged();
  return saveEntry(entryId);
}

int SettingsFile::savePrefs() {
  bool changed = false;
  if (globalList != storedGlobal_) {
    StoreListResource(kGlobalListId, globalList);
    changed = true;
  }
  if (Resource* pr = file_.Get(kPrefsType, kPrefsId)) {
    const size_t n = std::min(pr->data.size(), PrefsRec::kSize);
    if (!std::equal(pr->data.begin(), pr->data.begin() + n, prefs.bytes.begin())) {
      std::copy_n(prefs.bytes.begin(), n, pr->data.begin());
      file_.MarkChanged();
      changed = true;
    }
  }
  if (!changed) return kNoErr;
  std::string why;
  const int err = file_.Save(&why);
  if (err != kNoErr) {
    Report(err, 21);
    return err;
  }
  // Updated only after a successful save; after a failure the list still differs and the next call
  // tries again.
  storedGlobal_ = globalList;
  return kNoErr;
}

// Returns 1 to go on and 0 when the user cancels.
int SettingsFile::confirmEntrySave(const AskSave& ask) {
  const Resource* r = file_.Get(kDialType, entryId);
  if (!r) return 1;
  DialRec stored;
  std::copy_n(r->data.begin(), std::min(r->data.size(), DialRec::kSize), stored.bytes.begin());
  const StringList storedList = ReadList(entry.entryListId());
  // The append file is left out of the comparison, so a change to it alone is saved without a
  // question.
  StringList withoutAppend = entryList, storedWithoutAppend = storedList;
  SetItem(withoutAppend, kAppendFileItem, "");
  SetItem(storedWithoutAppend, kAppendFileItem, "");
  const bool changed = stored != entry || withoutAppend != storedWithoutAppend;
  if (!changed) {
    if (GetItem(storedList, kAppendFileItem) != appendFileRef) {
      StringList updated = storedList;
      SetItem(updated, kAppendFileItem, appendFileRef);
      StoreListResource(entry.entryListId(), updated);
      SetItem(entryList, kAppendFileItem, appendFileRef);
      flushSettingsFile();
    }
    return 1;
  }
  // Defaults filled in by selectEntry can make the record differ without an edit; only a set flag
  // leads to the question.
  if (!entryChanged) return 1;
  switch (ask(currentEntryName)) {
    case SaveAnswer::kSave:
      saveEntry();
      return 1;
    case SaveAnswer::kCancel:
      return 0;
    case SaveAnswer::kDontSave:
      // The edited values stay in memory; clearing the flag stops the question from being
      // repeated.
      entryChanged = false;
      return 1;
  }
  return 1;
}

int SettingsFile::upgradeEntryLists() {
  bool changed = false;
  // Numbers are collected first because adding lists in the loop may move the resources.
  std::vector<int16_t> ids;
  for (const Resource* d : file_.OfType(kDialType)) ids.push_back(d->id);
  for (const int16_t id : ids) {
    const Resource* d = file_.Get(kDialType, id);
    DialRec rec;
    std::copy_n(d->data.begin(), std::min(d->data.size(), DialRec::kSize), rec.bytes.begin());
    const int16_t listId = rec.entryListId();
    // List 0 is the macro set, so an entry with number 0 has no list of its own yet.
    if (listId != 0 && file_.Has(kStrListType, listId)) continue;
    StringList list{rec.legacyNumber(), "", "", "", "", "", "", "", rec.legacyAutoStart(), "d z "};
    int newId = -1;
    // Entry 3004 gets list 3004 if that is free; entry 128, or one whose number is taken, gets a
    // free number searched for from 3500.
    if (d->id >= 3000 && d->id <= 3999 && !file_.Has(kStrListType, d->id)) newId = d->id;
    else newId = file_.UniqueId(kStrListType, kFirstNewListId);
    const int16_t dialId = d->id;
    if (newId < 0 || !file_.Add(kStrListType, static_cast<int16_t>(newId), std::nullopt,
                                BuildStringList(list))) {
      Report(kAddResFailed, 23);
      // Entries converted before the refusal are still saved below.
      break;
    }
    // Adding may move the resources in memory; look the entry up again.
    Resource* again = file_.Get(kDialType, dialId);
    if (again->data.size() < DialRec::kSize) again->data.resize(DialRec::kSize, 0);
    PutBe16(std::span<uint8_t>(again->data), DialRec::k_entryListId, static_cast<uint16_t>(newId));
    // Keeps the current copy in step; otherwise its next save would put the old list number back.
    if (dialId == entryId) entry.set_entryListId(static_cast<int16_t>(newId));
    changed = true;
  }
  if (changed) return flushSettingsFile();
  return kNoErr;
}

// A password still in the list wins over the store's. An empty result means neither has one.
std::string SettingsFile::getEntryPassword(const std::string& entryName, const StringList& list) {
  const std::string inFile = GetItem(list, kPasswordItem);
  if (!inFile.empty()) return inFile;
  return credentials_.Get(Key(entryName)).value_or("");
}

// Empty text removes the stored password. On success the list's item is cleared as well, since
// getEntryPassword would prefer it; the list itself is changed only in memory.
bool SettingsFile::setEntryPassword(const std::string& entryName, StringList& list,
                                    const std::string& text) {
  const bool ok = text.empty() ? credentials_.Remove(Key(entryName))
                               : credentials_.Set(Key(entryName), text);
  if (ok) SetItem(list, kPasswordItem, "");
  return ok;
}

}  // namespace terminal
