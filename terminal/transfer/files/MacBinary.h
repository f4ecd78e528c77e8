#pragma once
// MacBinary I and II headers (128 bytes, big-endian) and the CRC-16/XMODEM
// they and the XModem family share.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace terminal {

// CRC-16/XMODEM: polynomial 0x1021, initial value `crc` (0).
uint16_t Crc16Xmodem(const uint8_t* data, size_t n, uint16_t crc = 0);

enum class MacBinaryTest { kNot, kMacBinary, kMacBinaryII, kBadCrc };

// The header test: byte 0 and 82 zero, 74 zero or one, a name of 1-63
// characters above 31, both fork lengths below 16 MB and not both zero.
// With bytes 122 and 123 above 128 the CRC over 0-125 must come to 0: then
// MacBinary II, else kBadCrc (still MacBinary).
MacBinaryTest TestMacBinary(std::span<const uint8_t> block);

struct MacBinaryHeader {
  std::string name;  // Mac Roman bytes
  uint32_t type = 0, creator = 0;
  uint16_t finderFlags = 0;  // high byte from 73, low byte from 101
  int16_t iconV = 0, iconH = 0, folderId = 0;
  bool locked = false;
  uint32_t dataLen = 0, rsrcLen = 0;
  uint32_t createDate = 0, modDate = 0;
  uint32_t resumeCount = 0;  // bytes 112-115 of a resume trailer
};

MacBinaryHeader ParseMacBinary(std::span<const uint8_t, 128> block);
// A MacBinary II header: byte 74 zero, 122 and 123 = 129, CRC at 124.
std::array<uint8_t, 128> BuildMacBinary(const MacBinaryHeader& h);

// n rounded up to a multiple of 128.
inline int64_t Padded128(int64_t n) { return (n + 127) / 128 * 128; }

}  // namespace terminal
