#pragma once
// One call-history entry: 88 bytes, the same in memory and in
// "HistData.dat" (little-endian). The call page's call slots use the same
// layout with the call kind in the first byte.

#include <cstddef>
#include <cstdint>

#include "platform/files/LeRecord.h"
#include "platform/files/OleDateTime.h"

struct HistRecord {
  static constexpr size_t kSize = 88;
  static constexpr size_t kNumberUnits = 34;

  uint8_t m_byCount = 0;  // calls with this number that the entry stands for
  uint8_t m_byReserved = 0;
  char16_t m_szNumber[kNumberUnits] = {};
  uint16_t m_wReserved = 0;
  OleDateTime m_dtStart;   // local time
  int32_t m_nDuration = 0;  // seconds; 0 for a missed call

  void Write(platform::LeWriter& w) const;
  bool Read(platform::LeReader& r);
};

static_assert(sizeof(HistRecord) == HistRecord::kSize);
static_assert(offsetof(HistRecord, m_szNumber) == 2);
static_assert(offsetof(HistRecord, m_wReserved) == 70);
static_assert(offsetof(HistRecord, m_dtStart) == 72);
static_assert(offsetof(HistRecord, m_nDuration) == 84);
