// A Finder companion file ("._name" next to a file to send) through the
// AppleDouble reader. Invariants: what reads is written again to bytes that
// read to the same type, creator, flags and resource fork.

#include "fuzz/FuzzSupport.h"
#include "terminal/transfer/files/AppleDouble.h"

using namespace terminal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = ParseAppleDouble(std::span<const uint8_t>(data, size));
  if (!parsed) return 0;
  fuzz::Check(parsed->rsrc.size() <= size, "a resource fork larger than the file");
  const auto again = ParseAppleDouble(BuildAppleDouble(*parsed));
  fuzz::Check(again.has_value(), "a companion written again does not read");
  fuzz::Check(again->type == parsed->type && again->creator == parsed->creator && again->flags == parsed->flags &&
                  again->rsrc == parsed->rsrc,
              "a companion written again reads to other values");
  return 0;
}
