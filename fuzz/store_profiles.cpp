// The dial-up connection profiles' data file as the store finds it on disk, loaded as the
// program loads it at start-up (a damaged file is kept aside and what it
// held whole is kept). Invariant: what the store then writes, it reads
// back and writes again to the same bytes.

#include <vector>

#include "connection/ConnProfile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/files/FileIo.h"

namespace {

std::vector<uint8_t> LoadAndSave(const fuzz::ScratchFolder& folder) {
  CConnProfile store(folder.Path());
  store.Load();
  fuzz::Check(store.Save(), "a loaded store could not be saved");
  std::vector<uint8_t> bytes;
  platform::ReadFileBytes(folder.File("ConnProfile.dat"), bytes);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder;
  folder.Reset("ConnProfile.dat", data, size);
  const std::vector<uint8_t> first = LoadAndSave(folder);
  fuzz::Check(LoadAndSave(folder) == first, "the store reads back other content than it wrote");
  return 0;
}
