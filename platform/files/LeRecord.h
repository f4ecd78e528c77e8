#pragma once
// Little-endian reading and writing of fixed-size records, as the Windows
// programs lay their data files out. A record type declares its size as a
// constant and checks its field offsets against it with static_assert; the
// writer and reader check every access against the record's bounds.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Appends little-endian fields to a byte vector.
class LeWriter {
 public:
  explicit LeWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U64(bits);
  }
  void Bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
  void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }
  // A UTF-16 array written unit by unit as it stands in memory, terminator
  // and whatever follows it included (fields that must round-trip exactly).
  template <size_t N>
  void Units(const char16_t (&field)[N]) {
    for (char16_t c : field) U16(c);
  }
  // A UTF-16 text field of `units` code units: the text cut to fit with its
  // terminating zero, the rest filled with zeros.
  void WideField(std::u16string_view text, size_t units);
  // An 8-bit text field of `bytes` bytes, same rule.
  void CharField(std::string_view text, size_t bytes);
  size_t Size() const { return out_.size(); }

 private:
  std::vector<uint8_t>& out_;
};

// Reads little-endian fields from a byte span. Reading past the end sets
// Failed() and yields zeros; nothing is ever read outside the span.
class LeReader {
 public:
  explicit LeReader(std::span<const uint8_t> in) : in_(in) {}
  uint8_t U8() { return Have(1) ? in_[pos_++] : 0; }
  uint16_t U16() {
    if (!Have(2)) return 0;
    const uint16_t v = static_cast<uint16_t>(in_[pos_] | (in_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | (static_cast<uint32_t>(U16()) << 16);
  }
  uint64_t U64() {
    const uint64_t lo = U32();
    return lo | (static_cast<uint64_t>(U32()) << 32);
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  double F64() {
    const uint64_t bits = U64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  std::span<const uint8_t> Bytes(size_t n) {
    if (!Have(n)) return {};
    auto s = in_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  void Skip(size_t n) {
    if (Have(n)) pos_ += n;
  }
  // The counterpart of LeWriter::Units.
  template <size_t N>
  void Units(char16_t (&field)[N]) {
    for (char16_t& c : field) c = U16();
  }
  // A UTF-16 field of `units` units; the text ends at the first zero unit.
  std::u16string WideField(size_t units);
  std::string CharField(size_t bytes);
  size_t Pos() const { return pos_; }
  size_t Remaining() const { return in_.size() - pos_; }
  bool Failed() const { return failed_; }

 private:
  bool Have(size_t n) {
    if (failed_ || n > in_.size() - pos_) {
      failed_ = true;
      return false;
    }
    return true;
  }
  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  bool failed_ = false;
};

inline void LeWriter::WideField(std::u16string_view text, size_t units) {
  if (units == 0) return;
  const size_t n = std::min(text.size(), units - 1);
  for (size_t i = 0; i < n; ++i) U16(text[i]);
  Zeros(2 * (units - n));
}

inline void LeWriter::CharField(std::string_view text, size_t bytes) {
  if (bytes == 0) return;
  const size_t n = std::min(text.size(), bytes - 1);
  out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  Zeros(bytes - n);
}

inline std::u16string LeReader::WideField(size_t units) {
  std::u16string s;
  bool ended = false;
  for (size_t i = 0; i < units; ++i) {
    const char16_t c = U16();
    if (c == 0) ended = true;
    if (!ended) s.push_back(c);
  }
  return s;
}

inline std::string LeReader::CharField(size_t bytes) {
  auto b = Bytes(bytes);
  std::string s;
  for (uint8_t c : b) {
    if (c == 0) break;
    s.push_back(static_cast<char>(c));
  }
  return s;
}

// True when the `n` bytes at `p` are all zero (an unused record slot).
inline bool BytesAllZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

}  // namespace platform
