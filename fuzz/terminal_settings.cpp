// The terminal's settings file as the program finds it, loaded as at
// start-up (fix-ups and the flush they cause), then every dialing entry
// selected and saved whole and its last call stamped, the entries' lists
// upgraded, and the global settings saved, as a session does. Invariants: a file that is refused is
// left as it was, and an entry saved is read back with the record saved.

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/files/FileIo.h"
#include "terminal/settings/CredentialStore.h"
#include "terminal/settings/ProgramResources.h"
#include "terminal/settings/SettingsFile.h"

using namespace terminal;

namespace {

// Selects an entry, changes it, saves it whole and checks the file holds
// the record saved; then stamps its last call.
void SaveEntry(SettingsFile& s, const std::string& path, int16_t id) {
  if (s.selectEntry(id) != kNoErr) return;
  s.entry.set_echo(static_cast<uint8_t>(s.entry.echo() ^ 1));
  SetItem(s.entryList, kNumberItem, "5550100");
  if (s.saveEntry() != kNoErr) return;
  const DialRec saved = s.entry;
  ResourceFile f;
  fuzz::Check(f.Load(path) == kNoErr, "a saved settings file does not read");
  const Resource* r = f.Get(kDialType, id);
  fuzz::Check(r && r->data.size() >= DialRec::kSize &&
                  std::equal(saved.bytes.begin(), saved.bytes.end(), r->data.begin()),
              "an entry's saved record is not in the file");
  s.stampLastCall(0x12345678);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder;
  static const ResourceFile program = MakeProgramResources();
  const std::string path = folder.File("Settings");
  folder.Reset("Settings", data, size);
  MemoryCredentialStore credentials;
  SettingsFile s(program, credentials);
  if (s.loadSettingsFile(path, false) != kNoErr) {
    std::vector<uint8_t> after;
    platform::ReadFileBytes(path, after);
    fuzz::Check(after.size() == size && (size == 0 || std::equal(after.begin(), after.end(), data)),
                "a refused settings file was changed");
    return 0;
  }
  // Entries are saved as the file holds them (an entry may name a list the
  // file lacks), then once more after the lists are upgraded.
  std::vector<int16_t> ids;
  for (const Resource* d : s.file().OfType(kDialType)) ids.push_back(d->id);
  if (ids.size() > 16) ids.resize(16);
  for (const int16_t id : ids) SaveEntry(s, path, id);
  s.upgradeEntryLists();
  if (!ids.empty()) SaveEntry(s, path, ids.front());
  SetItem(s.globalList, kPortNameItem, "ttyUSB0");
  s.savePrefs();
  return 0;
}
