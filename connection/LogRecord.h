#pragma once
// One stretch of a data connection in the connection log. The file form is
// 28 bytes with the date's status before its value (see CLogData).

#include <cstddef>
#include <cstdint>

#include "platform/files/LeRecord.h"
#include "platform/files/OleDateTime.h"

#pragma pack(push, 4)
struct LogRecord {
  static constexpr size_t kFileSize = 28;

  int32_t m_nNetType = 0;     // the main window's network type code at the start
  OleDateTime m_dtStart;      // local time the stretch began
  uint32_t m_dwDuration = 0;  // seconds
  uint32_t m_dwReceived = 0;  // bytes
  uint32_t m_dwSent = 0;      // bytes

  void Write(platform::LeWriter& w) const;
  bool Read(platform::LeReader& r);
};
#pragma pack(pop)

static_assert(sizeof(LogRecord) == LogRecord::kFileSize);
static_assert(offsetof(LogRecord, m_dtStart) == 4);
static_assert(offsetof(LogRecord, m_dwDuration) == 16);
