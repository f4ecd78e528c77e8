/*
 * Stores a history entry field by field; Write and Read must keep the same order and widths, and
 * Read refuses short input before it changes a field.
 */
#include "calls/HistRecord.h"

void HistRecord::Write(platform::LeWriter& w) const {
  w.U8(m_byCount);
  w.U8(m_byReserved);
  for (char16_t c : m_szNumber) w.U16(c);
  w.U16(m_wReserved);
  w.F64(m_dtStart.m_dt);
  w.I32(m_dtStart.m_status);
  w.I32(m_nDuration);
}

bool HistRecord::Read(platform::LeReader& r) {
  if (r.Remaining() < kSize) return false;
  m_byCount = r.U8();
  m_byReserved = r.U8();
  for (char16_t& c : m_szNumber) c = r.U16();
  m_wReserved = r.U16();
  m_dtStart.m_dt = r.F64();
  m_dtStart.m_status = r.I32();
  m_nDuration = r.I32();
  return !r.Failed();
}
