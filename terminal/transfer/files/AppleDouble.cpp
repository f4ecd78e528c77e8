/*
 * Serialises Finder data to the bytes of a companion file and reads it back, with big-endian
 * fields at fixed offsets. BuildAppleDouble lays the body out first, sizes the buffer once and
 * then fills header, entry table and entry bodies in place. ParseAppleDouble walks the entry table
 * and takes what it finds by id, so the order of the entries does not matter to it. Neither
 * touches a disk; callers move the bytes.
 */
#include "terminal/transfer/files/AppleDouble.h"

#include <algorithm>

namespace terminal {

namespace {

constexpr uint32_t kMagic = 0x00051607, kVersion = 0x00020000;
constexpr uint32_t kIdResource = 2, kIdDates = 8, kIdFinder = 9;
// AppleDouble dates count seconds from 2000-01-01 00:00 GMT.
constexpr int64_t kUnix2000 = 946684800;

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = uint8_t(x >> 24);
  v[at + 1] = uint8_t(x >> 16);
  v[at + 2] = uint8_t(x >> 8);
  v[at + 3] = uint8_t(x);
}
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = uint8_t(x >> 8);
  v[at + 1] = uint8_t(x);
}
uint32_t Get32(std::span<const uint8_t> v, size_t at) {
  return (uint32_t(v[at]) << 24) | (uint32_t(v[at + 1]) << 16) | (uint32_t(v[at + 2]) << 8) | v[at + 3];
}
uint16_t Get16(std::span<const uint8_t> v, size_t at) { return uint16_t((v[at] << 8) | v[at + 1]); }

}  // namespace

std::vector<uint8_t> BuildAppleDouble(const FinderData& d) {
  const uint16_t entries = d.rsrc.empty() ? 2 : 3;
  // The fixed part takes 26 bytes and each entry 12: with two entries the bodies start at 50
  // (Finder), 82 (dates) and 98, with three at 62, 94 and 110.
  const size_t headerLen = 26 + 12 * entries;
  const size_t finderAt = headerLen, datesAt = finderAt + 32, rsrcAt = datesAt + 16;
  std::vector<uint8_t> v(rsrcAt + d.rsrc.size(), 0);
  Put32(v, 0, kMagic);
  Put32(v, 4, kVersion);
  Put16(v, 24, entries);
  size_t e = 26;
  auto entry = [&](uint32_t id, size_t off, size_t len) {
    Put32(v, e, id);
    Put32(v, e + 4, static_cast<uint32_t>(off));
    Put32(v, e + 8, static_cast<uint32_t>(len));
    e += 12;
  };
  entry(kIdFinder, finderAt, 32);
  entry(kIdDates, datesAt, 16);
  if (!d.rsrc.empty()) entry(kIdResource, rsrcAt, d.rsrc.size());
  // The Finder entry is 32 bytes long, but only its first 16 are filled; the rest stay zero from
  // the buffer's construction.
  Put32(v, finderAt, d.type);
  Put32(v, finderAt + 4, d.creator);
  Put16(v, finderAt + 8, d.flags);
  Put16(v, finderAt + 10, static_cast<uint16_t>(d.iconV));
  Put16(v, finderAt + 12, static_cast<uint16_t>(d.iconH));
  Put16(v, finderAt + 14, static_cast<uint16_t>(d.folderId));
  // Unknown dates are the most negative number.
  const uint32_t unknown = 0x80000000u;
  // The signed step keeps dates before 2000 as negative seconds in two's complement.
  const uint32_t created = d.hasCreateDate ? static_cast<uint32_t>(static_cast<int32_t>(d.createUnix - kUnix2000)) : unknown;
  Put32(v, datesAt, created);
  Put32(v, datesAt + 4, unknown);
  Put32(v, datesAt + 8, unknown);
  Put32(v, datesAt + 12, unknown);
  std::copy(d.rsrc.begin(), d.rsrc.end(), v.begin() + static_cast<std::ptrdiff_t>(rsrcAt));
  return v;
}

std::optional<FinderData> ParseAppleDouble(std::span<const uint8_t> v) {
  if (v.size() < 26 || Get32(v, 0) != kMagic || Get32(v, 4) != kVersion) return std::nullopt;
  const size_t entries = Get16(v, 24);
  if (26 + 12 * entries > v.size()) return std::nullopt;
  FinderData d;
  for (size_t i = 0; i < entries; ++i) {
    const size_t e = 26 + 12 * i;
    const uint32_t id = Get32(v, e);
    const uint64_t off = Get32(v, e + 4), len = Get32(v, e + 8);
    // Both values are 64 bits wide here, so the sum of two 32-bit fields cannot wrap past the
    // check.
    if (off + len > v.size()) return std::nullopt;
    const auto data = v.subspan(static_cast<size_t>(off), static_cast<size_t>(len));
    if (id == kIdFinder && len >= 16) {
      d.type = Get32(data, 0);
      d.creator = Get32(data, 4);
      d.flags = Get16(data, 8);
      d.iconV = static_cast<int16_t>(Get16(data, 10));
      d.iconH = static_cast<int16_t>(Get16(data, 12));
      d.folderId = static_cast<int16_t>(Get16(data, 14));
    } else if (id == kIdDates && len >= 4) {
      const uint32_t created = Get32(data, 0);
      // The marker for an unknown date leaves hasCreateDate false, so it never turns into a real
      // time.
      if (created != 0x80000000u) {
        d.hasCreateDate = true;
        d.createUnix = static_cast<int32_t>(created) + kUnix2000;
      }
    } else if (id == kIdResource) {
      d.rsrc.assign(data.begin(), data.end());
    }
  }
  return d;
}

}  // namespace terminal
