#pragma once
// One contact: 1664 bytes, little-endian, the same in memory and in
// "Pbdata.dat"; also the element of the device phonebook lists. Texts are
// UTF-16 with their terminating zero inside the field.

#include <cstddef>
#include <cstdint>

#include "platform/files/LeRecord.h"

struct PbContactRecord {
  static constexpr size_t kSize = 1664;
  static constexpr int32_t kEmptyId = -1;

  // PC store: slot + 1; device lists: the storage index; -1: empty slot.
  int32_t Id = kEmptyId;
  char16_t Name[33] = {};
  char16_t Mobile[33] = {};
  char16_t Home[33] = {};
  char16_t Group[33] = {};
  char16_t Office[33] = {};
  char16_t Email[201] = {};
  char16_t Note[202] = {};
  char16_t Photo[262] = {};

  bool IsEmpty() const { return Id == kEmptyId; }
  // True when every byte is zero (a slot never written, not a contact).
  bool IsAllZero() const;
  void Write(platform::LeWriter& w) const;
  bool Read(platform::LeReader& r);
};

static_assert(sizeof(PbContactRecord) == PbContactRecord::kSize);
static_assert(offsetof(PbContactRecord, Name) == 4);
static_assert(offsetof(PbContactRecord, Mobile) == 70);
static_assert(offsetof(PbContactRecord, Home) == 136);
static_assert(offsetof(PbContactRecord, Group) == 202);
static_assert(offsetof(PbContactRecord, Office) == 268);
static_assert(offsetof(PbContactRecord, Email) == 334);
static_assert(offsetof(PbContactRecord, Note) == 736);
static_assert(offsetof(PbContactRecord, Photo) == 1140);
