#pragma once
// Our reader and writer of the classic resource-file format, kept as an
// ordinary file: a 256-byte header area, the data area (each resource's data
// preceded by its 32-bit length) and the map (a copy of the header, the file
// attributes, the type list, one reference list per type and the name list).
// All numbers are big-endian. Every count and offset read from a file is
// checked against the file's size; a file that fails a check is refused and
// left as it is. A save rebuilds the whole file and renames it into place.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

using ResType = uint32_t;

// Four characters as a resource type ('STR#', 'Dial').
constexpr ResType MakeResType(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}
std::string ResTypeText(ResType t);

// Error numbers, as the settings code reports them.
constexpr int kNoErr = 0;
constexpr int kIoErr = -36;
constexpr int kFnfErr = -43;        // file not found
constexpr int kResNotFound = -192;
constexpr int kMapReadErr = -199;   // the file is not a well-formed resource file
constexpr int kAddResFailed = -194;

struct Resource {
  ResType type = 0;
  int16_t id = 0;
  bool hasName = false;
  std::string name;  // Mac Roman, at most 255 characters
  uint8_t attributes = 0;
  std::vector<uint8_t> data;
};

class ResourceFile {
 public:
  static constexpr size_t kHeaderArea = 256;

  // Parses a whole file. On failure returns kMapReadErr and says why.
  static int Parse(std::span<const uint8_t> bytes, ResourceFile& out, std::string* why = nullptr);
  // The whole file, laid out afresh: header area, data in resource order, map.
  // Empty when the content does not fit the format (more than 16 MiB of data).
  std::vector<uint8_t> Serialize() const;

  // Reads `path` (kFnfErr when missing, kIoErr when unreadable, kMapReadErr
  // when malformed) and remembers it as the file's path.
  int Load(const std::string& path, std::string* why = nullptr);
  // Writes the file to its path through a temporary file and a rename.
  int Save(std::string* why = nullptr);
  const std::string& path() const { return path_; }
  void setPath(std::string path) { path_ = std::move(path); }

  Resource* Get(ResType type, int16_t id);
  const Resource* Get(ResType type, int16_t id) const;
  Resource* GetNamed(ResType type, std::string_view name);
  const Resource* GetNamed(ResType type, std::string_view name) const;
  // The first resource of a type in file order.
  Resource* First(ResType type);
  std::vector<Resource*> OfType(ResType type);
  bool Has(ResType type, int16_t id) const { return Get(type, id) != nullptr; }
  // Adds a resource; false when that type and id exist already.
  bool Add(ResType type, int16_t id, std::optional<std::string> name, std::vector<uint8_t> data,
           uint8_t attributes = 0);
  bool Remove(ResType type, int16_t id);
  bool Rename(ResType type, int16_t id, std::optional<std::string> name);
  // The first id from `start` that no resource of the type has; -1 after 500 ids.
  int UniqueId(ResType type, int16_t start) const;

  const std::vector<Resource>& resources() const { return resources_; }
  bool changed() const { return changed_; }
  void MarkChanged() { changed_ = true; }

 private:
  std::vector<Resource> resources_;
  std::vector<uint8_t> headerReserved_ = std::vector<uint8_t>(kHeaderArea - 16, 0);
  uint16_t fileAttributes_ = 0;
  std::string path_;
  bool changed_ = false;
};

}  // namespace terminal
