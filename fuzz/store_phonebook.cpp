// The phonebook's data files as the store finds them on disk: the first
// byte picks the contacts file ("Pbdata.dat", even) or the groups file
// ("PbGroup.dat", odd), the rest is the file. Loaded as the program loads
// them at start-up (a damaged file is kept aside and what it held whole is
// kept). Invariant: what the store then writes, it reads back and writes
// again to the same bytes.

#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "phonebook/PbData.h"
#include "platform/files/FileIo.h"

namespace {

std::vector<uint8_t> LoadAndSave(const fuzz::ScratchFolder& folder, bool groups) {
  CPbData store(folder.Path());
  if (groups) {
    store.LoadGroups();
    fuzz::Check(store.SaveGroups(), "loaded groups could not be saved");
  } else {
    store.LoadContacts();
    fuzz::Check(store.SaveContacts(), "loaded contacts could not be saved");
  }
  std::vector<uint8_t> bytes;
  platform::ReadFileBytes(folder.File(groups ? "PbGroup.dat" : "Pbdata.dat"), bytes);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder;
  if (size == 0) return 0;
  const bool groups = (data[0] & 1) != 0;
  folder.Reset(groups ? "PbGroup.dat" : "Pbdata.dat", data + 1, size - 1);
  const std::vector<uint8_t> first = LoadAndSave(folder, groups);
  fuzz::Check(LoadAndSave(folder, groups) == first, "the store reads back other content than it wrote");
  return 0;
}
