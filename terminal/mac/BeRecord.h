#pragma once
// Big-endian fields at fixed offsets of a record, as the terminal's settings
// file lays them out. Every access is checked against the record's size:
// reads outside give 0 and writes outside do nothing.

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace terminal {

inline uint16_t GetBe16(std::span<const uint8_t> b, size_t off) {
  if (off + 2 > b.size()) return 0;
  return static_cast<uint16_t>((b[off] << 8) | b[off + 1]);
}
inline uint32_t GetBe32(std::span<const uint8_t> b, size_t off) {
  if (off + 4 > b.size()) return 0;
  return (uint32_t{b[off]} << 24) | (uint32_t{b[off + 1]} << 16) | (uint32_t{b[off + 2]} << 8) |
         b[off + 3];
}
inline void PutBe16(std::span<uint8_t> b, size_t off, uint16_t v) {
  if (off + 2 > b.size()) return;
  b[off] = static_cast<uint8_t>(v >> 8);
  b[off + 1] = static_cast<uint8_t>(v);
}
inline void PutBe32(std::span<uint8_t> b, size_t off, uint32_t v) {
  if (off + 4 > b.size()) return;
  PutBe16(b, off, static_cast<uint16_t>(v >> 16));
  PutBe16(b, off + 2, static_cast<uint16_t>(v));
}

// Appends big-endian fields.
class BeWriter {
 public:
  explicit BeWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
  }
  void U24(uint32_t v) {
    U8(static_cast<uint8_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
  }
  void Bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
  size_t size() const { return out_.size(); }

 private:
  std::vector<uint8_t>& out_;
};

// Reads big-endian fields in order; reading past the end sets failed().
class BeReader {
 public:
  explicit BeReader(std::span<const uint8_t> in, size_t pos = 0) : in_(in), pos_(pos) {}
  uint8_t U8() { return Have(1) ? in_[pos_++] : 0; }
  uint16_t U16() {
    const uint16_t v = GetBe16(in_, pos_);
    if (Have(2)) pos_ += 2;
    return v;
  }
  uint32_t U24() {
    if (!Have(3)) return 0;
    const uint32_t v = (uint32_t{in_[pos_]} << 16) | (uint32_t{in_[pos_ + 1]} << 8) | in_[pos_ + 2];
    pos_ += 3;
    return v;
  }
  uint32_t U32() {
    const uint32_t v = GetBe32(in_, pos_);
    if (Have(4)) pos_ += 4;
    return v;
  }
  bool failed() const { return failed_; }
  size_t pos() const { return pos_; }

 private:
  bool Have(size_t n) {
    if (pos_ + n <= in_.size()) return true;
    failed_ = true;
    pos_ = in_.size();
    return false;
  }
  std::span<const uint8_t> in_;
  size_t pos_;
  bool failed_ = false;
};

}  // namespace terminal
