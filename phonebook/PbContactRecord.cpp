#include "phonebook/PbContactRecord.h"

namespace {

template <size_t N>
void WriteUnits(platform::LeWriter& w, const char16_t (&field)[N]) {
  for (char16_t c : field) w.U16(c);
}

template <size_t N>
void ReadUnits(platform::LeReader& r, char16_t (&field)[N]) {
  for (char16_t& c : field) c = r.U16();
}

bool BytesAllZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

}  // namespace

bool PbContactRecord::IsAllZero() const { return BytesAllZero(this, sizeof *this); }

void PbContactRecord::Write(platform::LeWriter& w) const {
  w.I32(Id);
  WriteUnits(w, Name);
  WriteUnits(w, Mobile);
  WriteUnits(w, Home);
  WriteUnits(w, Group);
  WriteUnits(w, Office);
  WriteUnits(w, Email);
  WriteUnits(w, Note);
  WriteUnits(w, Photo);
}

bool PbContactRecord::Read(platform::LeReader& r) {
  if (r.Remaining() < kSize) return false;
  Id = r.I32();
  ReadUnits(r, Name);
  ReadUnits(r, Mobile);
  ReadUnits(r, Home);
  ReadUnits(r, Group);
  ReadUnits(r, Office);
  ReadUnits(r, Email);
  ReadUnits(r, Note);
  ReadUnits(r, Photo);
  return !r.Failed();
}
