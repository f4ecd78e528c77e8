// A first block of a received file through the MacBinary header test and
// reader. Invariants: a header that passes has a name of 1-63 characters and
// forks below 16 MB, and building it again gives a header that passes.

#include "fuzz/FuzzSupport.h"
#include "terminal/transfer/files/MacBinary.h"

using namespace terminal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto block = std::span<const uint8_t>(data, size);
  if (TestMacBinary(block) == MacBinaryTest::kNot) return 0;
  const MacBinaryHeader h = ParseMacBinary(std::span<const uint8_t, 128>(data, 128));
  fuzz::Check(!h.name.empty() && h.name.size() <= 63, "a name outside 1-63 characters");
  fuzz::Check(h.dataLen < (1u << 24) && h.rsrcLen < (1u << 24), "a fork of 16 MB or more");
  const auto again = BuildMacBinary(h);
  fuzz::Check(TestMacBinary(again) == MacBinaryTest::kMacBinaryII, "a header built again does not pass");
  return 0;
}
