// A phonebook answer line from the modem through the answer parsers: the
// storage total of "+CPBS:", an entry line of "+CPBR:", the name's
// hexadecimal text and the final-result tests. Invariants: a total has at
// most three digits; an entry's number and name are at most 32 units; every
// four hexadecimal characters give one unit.

#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "phonebook/PbAtAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  int total = -1;
  if (pbat::ParseCpbsTotal(line, total)) fuzz::Check(total >= 0 && total <= 999, "total of more than three digits");
  pbat::CpbrEntry entry;
  if (pbat::ParseCpbrEntry(line, entry))
    fuzz::Check(entry.number.size() <= 32 && entry.name.size() <= 32, "entry field longer than 32 units");
  fuzz::Check(pbat::DecodeNameHex(line).size() == size / 4, "not one unit per four characters");
  const pbat::Lines lines = {std::string(line), "OK"};
  pbat::IsOk(lines);
  pbat::IsNotFound({std::string(line)});
  return 0;
}
