// The catalogue's messages described as data: per message its header numbers
// and names, per TLV its type, fields, length rule and position rule, per
// field its wire form, start value, attribute rules and checks. One engine
// (TlvCodec) packs, unpacks, checks, prints and builds from text with these
// tables, so every message class is a table plus its getters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qmicat {

// Wire form of one field inside a TLV value.
enum class Kind : uint8_t {
  U8,
  S8,
  U16,
  U32,
  Ipv4,          // u32, top byte is the first part of "w.x.y.z"
  Text,          // the rest of the TLV value, byte for byte
  U8List,        // u8 count, then count u8 items; one print line per item
  S8List,        // u8 count, then count s8 items; one print line per item
  ShortText,     // u8 length, then that many bytes
  ProfileEntries // u8 count, then entries: u8 type, u8 index, u8 name length, name
};

// How an attribute of the text form fills its field.
enum class Role : uint8_t {
  Hidden,     // not an attribute (response fields)
  Plain,      // the TLV's first attribute: sets the TLV; given twice is refused
  ChainNext,  // must come right after `mustFollow` (order report otherwise)
  ListItem,   // appends one item to a list field; may repeat
};

struct Range {
  int64_t lo;
  int64_t hi;
};

struct FieldDesc {
  const char* name = "";  // attribute name and print label
  Kind kind = Kind::U8;
  uint32_t start = 0;     // start value of a numeric field

  // Text form (requests).
  Role role = Role::Hidden;
  const char* mustFollow = nullptr;  // ChainNext: the attribute that must precede
  const char* next = nullptr;        // expected-next attribute after this one
  Range ranges[3] = {};
  uint8_t rangeCount = 0;
  bool rangeSigned = false;          // compare the value as signed (else as unsigned)
  const char* invalidLine = nullptr; // "Invalid Technology Preference '" (value and "'." follow)
  const char* validLine = nullptr;   // "Valid preference values are 1 and 2."
  uint32_t maxText = 65535;          // longest accepted text value
  bool nullForEmpty = false;         // "NULL" stands for the empty text (parse and print)
  bool secret = false;               // printed masked

  // Received messages.
  Range checks[3] = {};
  uint8_t checkCount = 0;
  const char* checkLine = nullptr;   // "Valid Radio IF values are 0 - 5 , unpacked value is "
  const char* checkSuffix = nullptr; // " ." after the value; null: the value is not written

  // Builders, so tables read like the message tables they come from.
  constexpr FieldDesc Attr(Role r) const { FieldDesc f = *this; f.role = r; return f; }
  constexpr FieldDesc Follows(const char* prev) const {
    FieldDesc f = *this; f.role = Role::ChainNext; f.mustFollow = prev; return f;
  }
  constexpr FieldDesc Next(const char* n) const { FieldDesc f = *this; f.next = n; return f; }
  constexpr FieldDesc Accept(Range a, Range b = {1, 0}, Range c = {1, 0}) const {
    FieldDesc f = *this;
    f.ranges[0] = a; f.ranges[1] = b; f.ranges[2] = c;
    f.rangeCount = static_cast<uint8_t>(1 + (b.lo <= b.hi) + (c.lo <= c.hi));
    return f;
  }
  constexpr FieldDesc Signed() const { FieldDesc f = *this; f.rangeSigned = true; return f; }
  constexpr FieldDesc Invalid(const char* line, const char* valid = nullptr) const {
    FieldDesc f = *this; f.invalidLine = line; f.validLine = valid; return f;
  }
  constexpr FieldDesc MaxText(uint32_t n) const { FieldDesc f = *this; f.maxText = n; return f; }
  constexpr FieldDesc NullText() const { FieldDesc f = *this; f.nullForEmpty = true; return f; }
  constexpr FieldDesc Secret() const { FieldDesc f = *this; f.secret = true; return f; }
  constexpr FieldDesc Check(const char* line, const char* suffix, Range a, Range b = {1, 0}) const {
    FieldDesc f = *this;
    f.checkLine = line; f.checkSuffix = suffix;
    f.checks[0] = a; f.checks[1] = b;
    f.checkCount = static_cast<uint8_t>(1 + (b.lo <= b.hi));
    return f;
  }
  constexpr FieldDesc Start(uint32_t v) const { FieldDesc f = *this; f.start = v; return f; }
};

constexpr FieldDesc Field(const char* name, Kind kind, uint32_t start = 0) {
  FieldDesc f;
  f.name = name;
  f.kind = kind;
  f.start = start;
  return f;
}

// Where a received TLV must stand: the handler of the TLV a message expects
// last makes sure that no further known TLV follows it.
enum class EndCheck : uint8_t { None, Always, WhenResultIs1 };

struct TlvDesc {
  uint8_t type = 0;
  const char* title = "";             // line of the at-least-one and mandatory reports
  std::span<const FieldDesc> fields;
  int fixedLength = -1;               // required value length of a received TLV; -1: by its contents
  const char* lengthLine = nullptr;   // "Expected Power State length is 2 bytes, unpacked length is "
  EndCheck end = EndCheck::None;
  bool alwaysPrint = false;           // the result TLV: printed even when absent
  // A received TLV whose contents disagree with its value length; the line
  // is written as prefix, expected length, middle, received length, " bytes.".
  const char* contentPrefix = nullptr;
  const char* contentMiddle = nullptr;
};

// Whole-message checks, made in table order after a received message has
// been read, or after a request has been built.
enum class CheckOp : uint8_t {
  ResultTotal,     // result not 0: TLV length 7; result 0: the expected total
  ResultNonZero7,  // result not 0: TLV length 7
  FixedTotal,      // TLV length must be `total`
  AtLeastOne,      // one of `types` present (responses: unless the result is not 0)
  Mandatory,       // `types[0]` present, else the lines in `text` (only when result is 0 if `onSuccess`)
};

struct CheckDesc {
  CheckOp op;
  int total = 0;
  std::span<const uint8_t> types = {};
  const char* text = nullptr;
  bool onSuccess = false;
};

struct MessageDesc {
  const char* name;        // registered name
  const char* printName;   // first line of the printed form
  uint8_t service;         // 1 WDS, 2 DMS, 3 NAS
  uint16_t messageId;
  uint8_t controlFlags;    // 0 request, 2 response, 4 indication
  std::span<const TlvDesc> tlvs;      // pack and print order
  const char* mandatoryFirst = nullptr;
  std::span<const CheckDesc> checks = {};
  bool printOnlyOnSuccess = false;    // data lines only when the result code is 0
  std::span<const uint8_t> refused = {};  // optional-range types that must not appear

  constexpr uint32_t Key() const {
    return static_cast<uint32_t>(service) << 24 | static_cast<uint32_t>(controlFlags) << 16 | messageId;
  }
  constexpr bool IsRequest() const { return controlFlags == 0; }
  constexpr bool IsResponse() const { return controlFlags == 2; }
};

// Helpers for the common pieces.
constexpr uint8_t kResultType = 0x02;

// `first` followed by the TLVs of `set`, as one table.
template <size_t N>
constexpr std::array<TlvDesc, N + 1> WithFirst(const TlvDesc& first, const std::array<TlvDesc, N>& set) {
  std::array<TlvDesc, N + 1> all{};
  all[0] = first;
  for (size_t i = 0; i < N; ++i) all[i + 1] = set[i];
  return all;
}

}  // namespace qmicat
