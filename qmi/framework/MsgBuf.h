#pragma once
// The bytes of one QMI service message: a 7-byte header (control flags,
// transaction id, message id, TLV length) followed by TLVs, all integers
// little-endian. One cursor serves every get and put. Every access is
// bounds-checked: a get or put that would pass the end touches nothing,
// returns false and leaves the buffer marked as overrun until the next
// Rewind, so an unpack can tell a short buffer from a well-formed one.
//
// Bytes written with PutSecretBytes (a password) are masked in Print, so a
// dump that reaches a log never shows them.

#include <cstdint>
#include <iosfwd>
#include <utility>
#include <vector>

class MsgBuf {
 public:
  // Copies `length` bytes.
  MsgBuf(const uint8_t* bytes, int32_t length);
  // `capacity` bytes, zeroed; packing fills them completely.
  explicit MsgBuf(int32_t capacity);
  // Same bytes, service type and masked ranges; position 0.
  MsgBuf(const MsgBuf& other);
  MsgBuf& operator=(const MsgBuf&) = delete;
  ~MsgBuf();

  bool GetUInt8(uint8_t& value);
  bool GetUInt16(uint16_t& value);
  bool GetUInt32(uint32_t& value);
  bool GetInt8(int8_t& value);
  // Value forms: 0 when the read would pass the end (the buffer is then overrun).
  uint8_t GetUInt8();
  uint16_t GetUInt16();
  uint32_t GetUInt32();
  // Copies `count` bytes; a count of 0 does nothing and succeeds.
  bool GetBytes(void* destination, int32_t count);

  bool PutUInt8(uint8_t value);
  bool PutUInt16(uint16_t value);
  bool PutUInt32(uint32_t value);
  bool PutBytes(const void* source, int32_t count);
  // Like PutBytes, and the bytes are masked in every dump of this buffer.
  bool PutSecretBytes(const void* source, int32_t count);

  void Rewind();
  bool AtEnd() const { return position_ >= size_; }
  bool Overrun() const { return overrun_; }
  int32_t GetPosition() const { return position_; }
  int32_t Remaining() const { return size_ - position_; }
  int32_t GetSize() const { return size_; }
  const uint8_t* GetData() const { return data_; }

  uint8_t GetServiceType() const { return serviceType_; }
  void SetServiceType(uint8_t serviceType) { serviceType_ = serviceType; }

  // Hex dump: "Buffer (<n> bytes): ", then 16 bytes a line with a 4-digit
  // decimal offset, two groups of 8, and an empty line at the end.
  void Print(std::ostream& out) const;

 private:
  bool Take(int32_t count);  // checks and reserves count bytes at the position
  bool IsSecret(int32_t index) const;

  uint8_t* data_;
  int32_t size_;
  int32_t position_ = 0;
  uint8_t serviceType_ = 255;
  bool overrun_ = false;
  std::vector<std::pair<int32_t, int32_t>> secret_;  // (offset, count)
};
