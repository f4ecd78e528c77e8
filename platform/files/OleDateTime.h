#pragma once
// A date-time value as the data files keep it: the OLE automation date (days
// since 1899-12-30, the fraction being the time of day) and its status.
// Packed to 4 bytes so that it sits at the offsets the record layouts give
// (a date at offset 44 of a message record, for instance). The double is
// therefore only 4-byte aligned inside records: read it by value (Date(), or
// `double t = r.m_dtTime.m_dt;`), never bind a reference or pointer to it.

#include <cstdint>

enum OleDateTimeStatus : int32_t {
  kOleDateValid = 0,
  kOleDateInvalid = 1,
  kOleDateNull = 2,
};

#pragma pack(push, 4)
struct OleDateTime {
  double m_dt = 0.0;
  int32_t m_status = kOleDateValid;
  double Date() const { return m_dt; }
  bool operator==(const OleDateTime&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(OleDateTime) == 12);
