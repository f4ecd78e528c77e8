#pragma once
// One contact group: 72 bytes in memory and in "PbGroup.dat".

#include <cstddef>
#include <cstdint>

#include "platform/files/LeRecord.h"

struct PbGroupRecord {
  static constexpr size_t kSize = 72;
  static constexpr int32_t kEmptyId = -1;

  int32_t Id = kEmptyId;  // slot + 1; -1: empty slot
  char16_t Name[34] = {};

  bool IsEmpty() const { return Id == kEmptyId; }
  bool IsAllZero() const;
  void Write(platform::LeWriter& w) const;
  bool Read(platform::LeReader& r);
};

static_assert(sizeof(PbGroupRecord) == PbGroupRecord::kSize);
static_assert(offsetof(PbGroupRecord, Name) == 4);
