#pragma once
// The terminal's settings file: a resource file holding the global settings
// (`PrefsRec`, qPrf 1), the global string list ('STR#' 256), one dialing
// entry per number ('Dial' 3000 upwards, each with its own string list), the
// modem profiles and the macro sets. Resources it lacks are taken from the
// program's own resources. Every save rebuilds the whole file and renames it
// into place. Entry passwords live in a credential store, never in the file.

#include <functional>
#include <optional>
#include <string>

#include "terminal/resources/ResourceFile.h"
#include "terminal/resources/StringList.h"
#include "terminal/settings/CredentialStore.h"
#include "terminal/settings/DialRec.h"
#include "terminal/settings/PrefsRec.h"
#include "terminal/settings/ProgramResources.h"

namespace terminal {

// The global list's items.
enum GlobalItem {
  kPortNameItem = 1,
  kPrintFontItem = 2,
  kProfileNameItem = 3,
  kInitStringItem = 4,
  kDefaultEntryItem = 5,
  kQuitStringItem = 7,
  kDownloadFolderItem = 8,
};
// The entry list's items.
enum EntryItem {
  kNumberItem = 1,
  kEntryInitItem = 4,
  kAnswerBackItem = 5,
  kUserNameItem = 6,
  kPasswordItem = 7,
  kAppendFileItem = 8,
  kAutoStartItem = 9,
  kDownloadPrefixItem = 10,
  kFontNameItem = 11,
};

// The answer of the save-changes question.
enum class SaveAnswer { kSave, kCancel, kDontSave };

class SettingsFile {
 public:
  // Reports an error number with the text of string list 360 item `item`.
  using Reporter = std::function<void(int err, int item)>;
  using AskSave = std::function<SaveAnswer(const std::string& entryName)>;

  SettingsFile(const ResourceFile& program, ICredentialStore& credentials, Reporter report = {});

  int openSettingsFile(const std::string& programFolder, const std::string& prefsFolder);
  int loadSettingsFile(const std::string& path, bool mayCreate);
  int flushSettingsFile();

  // Loads the entry ('Dial' id) as the current one.
  int selectEntry(int16_t id);
  // With no id the current entry is saved whole; with one, that resource
  // is written as it stands in the file.
  int saveEntry(std::optional<int16_t> id = std::nullopt);
  int stampLastCall(uint32_t macDate);
  int savePrefs();
  int confirmEntrySave(const AskSave& ask);
  int upgradeEntryLists();

  // The password of an entry: item 7 of its list when a file still holds
  // one there, else the credential store's, keyed by the entry's name.
  std::string getEntryPassword(const std::string& entryName, const StringList& list);
  std::string getEntryPassword() { return getEntryPassword(currentEntryName, entryList); }
  bool setEntryPassword(const std::string& entryName, StringList& list, const std::string& text);
  bool setEntryPassword(const std::string& text) {
    return setEntryPassword(currentEntryName, entryList, text);
  }

  // A string list from the settings file, else from the program's resources;
  // empty when missing or malformed.
  StringList ReadList(int16_t id) const;
  const Resource* Lookup(ResType type, int16_t id) const;

  ResourceFile& file() { return file_; }
  const ResourceFile& program() const { return program_; }

  // In-memory state.
  PrefsRec prefs;
  StringList globalList;
  DialRec entry;
  StringList entryList;
  int16_t entryId = -1;
  std::string currentEntryName;
  bool entryChanged = false;
  std::string appendFileRef;  // the append file in folder-text form
  int16_t profileId = kDefaultProfileId;
  size_t profileItemCount = 0;

 private:
  void Report(int err, int item) {
    if (report_) report_(err, item);
  }
  bool StoreListResource(int16_t id, const StringList& list);
  // The steps of `loadSettingsFile`: the file read (or made, when it is
  // missing and may be), the settings record, the global list, the modem
  // profile, the colours and the record's fix-ups. `changed` is set when a
  // step changed the file, which is then saved.
  int ReadOrCreate(const std::string& path, bool mayCreate, ResourceFile& loaded);
  int LoadPrefs(bool& changed);
  int LoadGlobalList(bool& changed);
  void LoadProfile(bool& changed);
  void FillColours();
  void FixUpPrefs();
  bool MovePasswordToStore(const std::string& entryName, StringList& list);

  const ResourceFile& program_;
  ICredentialStore& credentials_;
  Reporter report_;
  ResourceFile file_;
  StringList storedGlobal_;
};

}  // namespace terminal
