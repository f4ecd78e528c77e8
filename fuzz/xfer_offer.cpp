// A YModem block 0 (or ZModem ZFILE data) as a sender offers it, through the
// offer reader and the folder's name rule. Invariants: the name holds no
// NUL, the size is unknown or positive, the mtime not negative, and the name
// the folder would see is one component that is not "." or "..".

#include "fuzz/FuzzSupport.h"
#include "terminal/transfer/files/FileNames.h"
#include "terminal/transfer/files/TransferFiles.h"

using namespace terminal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FileOffer o = ParseFileOffer(std::span<const uint8_t>(data, size));
  fuzz::Check(o.name.find('\0') == std::string::npos, "a name kept a NUL");
  fuzz::Check(o.size == -1 || o.size > 0, "a size neither unknown nor positive");
  fuzz::Check(o.mtime >= 0, "a negative mtime");
  if (const auto safe = FolderSafeName(NameFromWire(o.name))) {
    fuzz::Check(safe->find('/') == std::string::npos, "a folder name with a slash");
    fuzz::Check(*safe != "." && *safe != ".." && !safe->empty(), "a folder name that is no file");
  }
  return 0;
}
