// The values a message object holds for the TLVs its table describes: per
// TLV the type byte (the TLV's type when present, 255 when absent), the value
// length and one value per field; plus the received TLVs of types the table
// does not know, kept so that they show in the printed form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qmi/messages/ProfileListEntry.h"

namespace qmicat {

struct FieldValue {
  uint32_t num = 0;
  std::string text;
  std::vector<int32_t> items;
  std::vector<std::unique_ptr<ProfileListEntry>> entries;
};

struct TlvValue {
  uint8_t typeByte = 255;
  uint16_t length = 0;
  std::vector<FieldValue> fields;
};

struct SkippedTlv {
  uint8_t type = 0;
  std::vector<uint8_t> value;
};

struct TlvValues {
  std::vector<TlvValue> tlvs;
  std::vector<SkippedTlv> skipped;
};

}  // namespace qmicat
