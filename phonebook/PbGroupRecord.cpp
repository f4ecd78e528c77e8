/*
 * Converts a group record to and from its stored form; Write and Read must keep the same field
 * order.
 */
#include "phonebook/PbGroupRecord.h"

bool PbGroupRecord::IsAllZero() const { return platform::BytesAllZero(this, sizeof *this); }

void PbGroupRecord::Write(platform::LeWriter& w) const {
  w.I32(Id);
  w.Units(Name);
}

bool PbGroupRecord::Read(platform::LeReader& r) {
  // Too short a remainder is refused before any field is changed.
  if (r.Remaining() < kSize) return false;
  Id = r.I32();
  r.Units(Name);
  return !r.Failed();
}
