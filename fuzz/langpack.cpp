// A language pack file ("<name>.lang") as the dashboard finds it in its
// language folder, through the pack reader. Invariant: what a pack makes in
// memory is bounded by its size (no entry's data is copied more than once),
// and a pack that reads is written back to a pack that reads the same.

#include "fuzz/FuzzSupport.h"
#include "platform/langpack/LangPack.h"

using namespace platform;

namespace {

size_t Decoded(const LangPackData& d) {
  size_t n = d.name.size() * 2;
  for (const auto& [id, s] : d.strings) n += s.size() * 2;
  for (const auto& [id, img] : d.bitmaps) n += img.bytes.size();
  for (const auto& [id, img] : d.icons) n += img.bytes.size();
  for (const auto& [id, t] : d.dialogs) {
    n += t.caption.size() * 2;
    for (const auto& s : t.styles) n += s.size();
    for (const auto& c : t.controls) {
      n += c.cls.size() + c.text.size() * 2;
      for (const auto& s : c.styles) n += s.size();
    }
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto pack = LangPack::Parse(std::span<const uint8_t>(data, size));
  if (!pack) return 0;
  fuzz::Check(Decoded(pack->Data()) <= size, "a pack decodes to more than its size");
  const auto again = LangPack::Parse(LangPack::Serialize(pack->Data()));
  fuzz::Check(again && again->Data() == pack->Data(), "a pack written back reads differently");
  return 0;
}
