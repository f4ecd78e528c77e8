/*
 * Reads and writes a fixed-size byte array through one cursor, with Take as the common bounds
 * check. Gets and puts first ask Take and move the cursor only when it agrees, so a refused access
 * leaves cursor and data as they were. A refusal sets the overrun mark, which later successful
 * accesses do not clear. Secret ranges are kept beside the bytes and consulted when dumping.
 */
#include "qmi/framework/MsgBuf.h"

#include <cstring>
#include <iomanip>
#include <ostream>

// At least one byte is allocated, so data_ is never null; a negative length gives size 0, and null
// bytes leave the array zeroed.
MsgBuf::MsgBuf(const uint8_t* bytes, int32_t length)
    : data_(new uint8_t[length > 0 ? length : 1]()), size_(length > 0 ? length : 0) {
  if (size_ > 0 && bytes) std::memcpy(data_, bytes, static_cast<size_t>(size_));
}

MsgBuf::MsgBuf(int32_t capacity)
    : data_(new uint8_t[capacity > 0 ? capacity : 1]()), size_(capacity > 0 ? capacity : 0) {}

MsgBuf::MsgBuf(const MsgBuf& other)
    : data_(new uint8_t[other.size_ > 0 ? other.size_ : 1]()),
      size_(other.size_),
      serviceType_(other.serviceType_),
      secret_(other.secret_) {
  if (size_ > 0) std::memcpy(data_, other.data_, static_cast<size_t>(size_));
}

MsgBuf::~MsgBuf() { delete[] data_; }

bool MsgBuf::Take(int32_t count) {
  // Comparing with the remaining room avoids an overflowing sum. At position 5 of 7, a count of 2
  // passes and 3 fails. The cursor is left for the caller to move.
  if (count < 0 || count > size_ - position_) {
    overrun_ = true;
    return false;
  }
  return true;
}

bool MsgBuf::GetUInt8(uint8_t& value) {
  if (!Take(1)) return false;
  value = data_[position_++];
  return true;
}

bool MsgBuf::GetUInt16(uint16_t& value) {
  if (!Take(2)) return false;
  // Low byte first: 0x34 0x12 reads as 0x1234.
  value = static_cast<uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
  position_ += 2;
  return true;
}

bool MsgBuf::GetUInt32(uint32_t& value) {
  if (!Take(4)) return false;
  // Widened to unsigned before shifting, so a top byte of 0x80 or more does not shift into an
  // int's sign bit.
  value = static_cast<uint32_t>(data_[position_]) | (static_cast<uint32_t>(data_[position_ + 1]) << 8) |
          (static_cast<uint32_t>(data_[position_ + 2]) << 16) |
          (static_cast<uint32_t>(data_[position_ + 3]) << 24);
  position_ += 4;
  return true;
}

bool MsgBuf::GetInt8(int8_t& value) {
  uint8_t v = 0;
  if (!GetUInt8(v)) return false;
  value = static_cast<int8_t>(v);
  return true;
}

uint8_t MsgBuf::GetUInt8() {
  uint8_t v = 0;
  GetUInt8(v);
  return v;
}

uint16_t MsgBuf::GetUInt16() {
  uint16_t v = 0;
  GetUInt16(v);
  return v;
}

uint32_t MsgBuf::GetUInt32() {
  uint32_t v = 0;
  GetUInt32(v);
  return v;
}

bool MsgBuf::GetBytes(void* destination, int32_t count) {
  // Tested before the pointer, so an empty copy may pass null.
  if (count == 0) return true;
  if (!destination || !Take(count)) {
    overrun_ = true;
    return false;
  }
  std::memcpy(destination, data_ + position_, static_cast<size_t>(count));
  position_ += count;
  return true;
}

bool MsgBuf::PutUInt8(uint8_t value) {
  if (!Take(1)) return false;
  data_[position_++] = value;
  return true;
}

bool MsgBuf::PutUInt16(uint16_t value) {
  if (!Take(2)) return false;
  data_[position_++] = static_cast<uint8_t>(value & 0xFF);
  data_[position_++] = static_cast<uint8_t>(value >> 8);
  return true;
}

bool MsgBuf::PutUInt32(uint32_t value) {
  if (!Take(4)) return false;
  // 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) data_[position_++] = static_cast<uint8_t>(value >> (8 * i));
  return true;
}

bool MsgBuf::PutBytes(const void* source, int32_t count) {
  if (count == 0) return true;
  if (!source || !Take(count)) {
    overrun_ = true;
    return false;
  }
  std::memcpy(data_ + position_, source, static_cast<size_t>(count));
  position_ += count;
  return true;
}

bool MsgBuf::PutSecretBytes(const void* source, int32_t count) {
  // Noted before PutBytes moves the cursor; the range is recorded only once the bytes are really
  // in.
  const int32_t at = position_;
  if (!PutBytes(source, count)) return false;
  if (count > 0) secret_.emplace_back(at, count);
  return true;
}

void MsgBuf::Rewind() {
  position_ = 0;
  overrun_ = false;
}

bool MsgBuf::IsSecret(int32_t index) const {
  // Ranges are half open: offset 3 with count 4 masks indexes 3 to 6.
  for (const auto& [at, count] : secret_)
    if (index >= at && index < at + count) return true;
  return false;
}

void MsgBuf::Print(std::ostream& out) const {
  static const char kHex[] = "0123456789ABCDEF";
  out << "Buffer (" << size_ << " bytes): ";
  for (int32_t i = 0; i < size_; ++i) {
    // Tested before the 8 case because multiples of 16 are also multiples of 8.
    if (i % 16 == 0) {
      // The width holds for one number only, but the fill character sticks and is therefore put
      // back to a blank.
      out << '\n' << std::setw(4) << std::setfill('0') << std::dec << i << std::setfill(' ') << ": ";
    } else if (i % 8 == 0) {
      out << "   ";
    }
    if (IsSecret(i)) {
      out << "** ";
    } else {
      out << kHex[data_[i] >> 4] << kHex[data_[i] & 0x0F] << ' ';
    }
  }
  out << "\n\n";
}
