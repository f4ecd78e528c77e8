// A resource file's bytes (the terminal's settings file, or any file the
// user opens as one) through the resource reader, and every string list in
// it through the string list reader. Invariants: the resources read are
// bounded by the file (a 12-byte reference each, data copied once), and a
// file that reads is written back to bytes that read the same and are
// written again unchanged.

#include "fuzz/FuzzSupport.h"
#include "terminal/resources/ResourceFile.h"
#include "terminal/resources/StringList.h"
#include "terminal/settings/ProgramResources.h"

using namespace terminal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResourceFile f;
  if (ResourceFile::Parse(std::span<const uint8_t>(data, size), f) != kNoErr) {
    fuzz::Check(f.resources().empty(), "a refused file left resources behind");
    return 0;
  }
  size_t bytes = 0;
  for (const Resource& r : f.resources()) {
    bytes += r.data.size();
    if (r.type == kStrListType) (void)ParseStringList(r.data);
  }
  fuzz::Check(f.resources().size() * 12 <= size, "more resources than the file has references");
  fuzz::Check(bytes <= size, "more resource data than the file holds");
  const auto out = f.Serialize();
  if (out.empty()) return 0;  // more than the format's offsets can hold
  ResourceFile g;
  fuzz::Check(ResourceFile::Parse(out, g) == kNoErr, "a written file does not read");
  fuzz::Check(g.Serialize() == out, "a written file reads back differently");
  return 0;
}
