#pragma once
// Named big-endian fields over a fixed record held as its own bytes, so the
// bytes the program does not interpret (reserved ranges, fields of older
// versions) are kept exactly as they were read.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "terminal/mac/BeRecord.h"
#include "terminal/mac/PString.h"

namespace terminal::detail {

template <typename T>
struct BeField;
template <>
struct BeField<uint8_t> {
  static uint8_t Get(std::span<const uint8_t> b, size_t o) { return b[o]; }
  static void Set(std::span<uint8_t> b, size_t o, uint8_t v) { b[o] = v; }
};
template <>
struct BeField<char> {
  static char Get(std::span<const uint8_t> b, size_t o) { return static_cast<char>(b[o]); }
  static void Set(std::span<uint8_t> b, size_t o, char v) { b[o] = static_cast<uint8_t>(v); }
};
template <>
struct BeField<uint16_t> {
  static uint16_t Get(std::span<const uint8_t> b, size_t o) { return GetBe16(b, o); }
  static void Set(std::span<uint8_t> b, size_t o, uint16_t v) { PutBe16(b, o, v); }
};
template <>
struct BeField<int16_t> {
  static int16_t Get(std::span<const uint8_t> b, size_t o) { return static_cast<int16_t>(GetBe16(b, o)); }
  static void Set(std::span<uint8_t> b, size_t o, int16_t v) { PutBe16(b, o, static_cast<uint16_t>(v)); }
};
template <>
struct BeField<uint32_t> {
  static uint32_t Get(std::span<const uint8_t> b, size_t o) { return GetBe32(b, o); }
  static void Set(std::span<uint8_t> b, size_t o, uint32_t v) { PutBe32(b, o, v); }
};
template <>
struct BeField<int32_t> {
  static int32_t Get(std::span<const uint8_t> b, size_t o) { return static_cast<int32_t>(GetBe32(b, o)); }
  static void Set(std::span<uint8_t> b, size_t o, int32_t v) { PutBe32(b, o, static_cast<uint32_t>(v)); }
};

}  // namespace terminal::detail

// Declares `name()` and `set_name(v)` for a field of type T at offset OFF.
#define TERM_FIELD(T, name, OFF)                                                      \
  static constexpr size_t k_##name = OFF;                                             \
  static_assert(OFF + sizeof(T) <= kSize);                                            \
  T name() const { return ::terminal::detail::BeField<T>::Get(bytes, OFF); }         \
  void set_##name(T v) { ::terminal::detail::BeField<T>::Set(bytes, OFF, v); }

// A length-prefixed string field of SIZE bytes (length byte included).
#define TERM_PSTR(name, OFF, SIZE)                                                      \
  static_assert(OFF + SIZE <= kSize);                                                   \
  std::string name() const {                                                            \
    return ::terminal::PStrFromField(std::span<const uint8_t>(bytes).subspan(OFF, SIZE)); \
  }                                                                                     \
  void set_##name(std::string_view v) {                                                 \
    ::terminal::PStrToField(std::span<uint8_t>(bytes).subspan(OFF, SIZE), v);           \
  }
