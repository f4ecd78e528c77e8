/*
 * Writes and reads one log record field by field in little-endian form; both methods must keep the
 * same order, 4 + 4 + 8 + 4 + 4 + 4 = 28 bytes.
 */
#include "connection/LogRecord.h"

void LogRecord::Write(platform::LeWriter& w) const {
  w.I32(m_nNetType);
  w.I32(m_dtStart.m_status);  // the file puts the status before the date value
  w.F64(m_dtStart.m_dt);
  w.U32(m_dwDuration);
  w.U32(m_dwReceived);
  w.U32(m_dwSent);
}

bool LogRecord::Read(platform::LeReader& r) {
  if (r.Remaining() < kFileSize) return false;
  m_nNetType = r.I32();
  m_dtStart.m_status = r.I32();
  m_dtStart.m_dt = r.F64();
  m_dwDuration = r.U32();
  m_dwReceived = r.U32();
  m_dwSent = r.U32();
  return !r.Failed();
}
