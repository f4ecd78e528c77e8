/*
 * Converts a contact to and from its file form; Write and Read must visit the fields in the same
 * order, because the bytes carry no field names.
 */
#include "phonebook/PbContactRecord.h"

bool PbContactRecord::IsAllZero() const { return platform::BytesAllZero(this, sizeof *this); }

void PbContactRecord::Write(platform::LeWriter& w) const {
  w.I32(Id);
  w.Units(Name);
  w.Units(Mobile);
  w.Units(Home);
  w.Units(Group);
  w.Units(Office);
  w.Units(Email);
  w.Units(Note);
  w.Units(Photo);
}

bool PbContactRecord::Read(platform::LeReader& r) {
  // A short remainder is refused before a field changes.
  if (r.Remaining() < kSize) return false;
  Id = r.I32();
  r.Units(Name);
  r.Units(Mobile);
  r.Units(Home);
  r.Units(Group);
  r.Units(Office);
  r.Units(Email);
  r.Units(Note);
  r.Units(Photo);
  return !r.Failed();
}
