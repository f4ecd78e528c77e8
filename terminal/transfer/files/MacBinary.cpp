/*
 * Tests, reads and writes the 128-byte header by fixed byte offsets, and computes the table-driven
 * CRC that guards it. TestMacBinary comes first on received data, as ParseMacBinary takes any 128
 * bytes without judging them. BuildMacBinary starts from zeroed bytes and computes the CRC last,
 * once all the covered fields are in place.
 */
#include "terminal/transfer/files/MacBinary.h"

#include <algorithm>

namespace terminal {

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
void PutBe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

// The table is built once, on first use; entry i is the CRC of the single byte i, worked out bit
// by bit.
const std::array<uint16_t, 256>& CrcTable() {
  static const std::array<uint16_t, 256> table = [] {
    std::array<uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
      uint16_t crc = static_cast<uint16_t>(i << 8);
      for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
      t[i] = crc;
    }
    return t;
  }();
  return table;
}

}  // namespace

uint16_t Crc16Xmodem(const uint8_t* data, size_t n, uint16_t crc) {
  const auto& t = CrcTable();
  // The running value goes in as crc and comes out again, so a block can be checked in pieces by
  // passing the previous result.
  for (size_t i = 0; i < n; ++i) crc = uint16_t((crc << 8) ^ t[((crc >> 8) ^ data[i]) & 0xFF]);
  return crc;
}

MacBinaryTest TestMacBinary(std::span<const uint8_t> b) {
  if (b.size() < 128) return MacBinaryTest::kNot;
  if (b[0] != 0 || b[74] > 1 || b[82] != 0) return MacBinaryTest::kNot;
  const int nameLen = b[1];
  if (nameLen < 1 || nameLen > 63) return MacBinaryTest::kNot;
  for (int i = 0; i < nameLen; ++i) {
    if (b[2 + i] <= 31) return MacBinaryTest::kNot;
  }
  // Bytes 83 and 87 are the top bytes of the two fork lengths; zero there keeps each below 16 MB.
  if (b[83] != 0 || b[87] != 0) return MacBinaryTest::kNot;
  if (Be32(&b[83]) + Be32(&b[87]) == 0) return MacBinaryTest::kNot;
  if (b[122] > 128 && b[123] > 128) {
    // Running the CRC over the data and its own stored value gives 0 when both agree, hence 126
    // bytes and not 124.
    return Crc16Xmodem(b.data(), 126) == 0 ? MacBinaryTest::kMacBinaryII : MacBinaryTest::kBadCrc;
  }
  return MacBinaryTest::kMacBinary;
}

MacBinaryHeader ParseMacBinary(std::span<const uint8_t, 128> b) {
  MacBinaryHeader h;
  // The length byte is capped, so the name stays within bytes 2 to 64, before the type at 65.
  const size_t len = std::min<size_t>(b[1], 63);
  h.name.assign(reinterpret_cast<const char*>(&b[2]), len);
  h.type = Be32(&b[65]);
  h.creator = Be32(&b[69]);
  h.finderFlags = static_cast<uint16_t>((b[73] << 8) | b[101]);
  h.iconV = static_cast<int16_t>((b[75] << 8) | b[76]);
  h.iconH = static_cast<int16_t>((b[77] << 8) | b[78]);
  h.folderId = static_cast<int16_t>((b[79] << 8) | b[80]);
  h.locked = b[81] & 1;
  h.dataLen = Be32(&b[83]);
  h.rsrcLen = Be32(&b[87]);
  h.createDate = Be32(&b[91]);
  h.modDate = Be32(&b[95]);
  h.resumeCount = Be32(&b[112]);
  return h;
}

std::array<uint8_t, 128> BuildMacBinary(const MacBinaryHeader& h) {
  std::array<uint8_t, 128> b{};
  const size_t len = std::min<size_t>(h.name.size(), 63);
  b[1] = static_cast<uint8_t>(len);
  std::copy_n(h.name.begin(), len, b.begin() + 2);
  PutBe32(&b[65], h.type);
  PutBe32(&b[69], h.creator);
  b[73] = static_cast<uint8_t>(h.finderFlags >> 8);
  PutBe16(&b[75], static_cast<uint16_t>(h.iconV));
  PutBe16(&b[77], static_cast<uint16_t>(h.iconH));
  PutBe16(&b[79], static_cast<uint16_t>(h.folderId));
  b[81] = h.locked ? 1 : 0;
  PutBe32(&b[83], h.dataLen);
  PutBe32(&b[87], h.rsrcLen);
  PutBe32(&b[91], h.createDate);
  PutBe32(&b[95], h.modDate);
  // The flags are split: the high byte sits at 73 and the low byte here, as ParseMacBinary joins
  // them.
  b[101] = static_cast<uint8_t>(h.finderFlags);
  PutBe32(&b[112], h.resumeCount);
  b[122] = 129;
  b[123] = 129;
  // This must stay the last write, since a later change to bytes 0 to 123 would no longer match
  // the CRC.
  PutBe16(&b[124], Crc16Xmodem(b.data(), 124));
  return b;
}

}  // namespace terminal
