#pragma once
// The Finder companion of a file on Linux: an AppleDouble (version 2) file
// "._<name>" holding the Finder information (type, creator, flags, icon
// position, folder), the creation date and the resource fork. The data fork
// is the file itself, its modification date the file's mtime and its lock
// the absence of write bits.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace terminal {

struct FinderData {
  uint32_t type = 0, creator = 0;
  uint16_t flags = 0;
  int16_t iconV = 0, iconH = 0, folderId = 0;
  bool hasCreateDate = false;
  int64_t createUnix = 0;  // creation date, Unix seconds (GMT)
  std::vector<uint8_t> rsrc;
};

std::vector<uint8_t> BuildAppleDouble(const FinderData& d);
// nullopt when the bytes are no AppleDouble v2 file or an entry runs past the
// end; entries it does not know are skipped.
std::optional<FinderData> ParseAppleDouble(std::span<const uint8_t> bytes);

}  // namespace terminal
