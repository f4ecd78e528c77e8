/*
 * Reads a resource file into a list of resources, lets callers look up and edit them, and writes
 * the list back as a header, a data area and a map with type, reference and name lists. Load
 * fetches the bytes and Parse checks offsets before following them, filling a separate object so
 * that a failed parse leaves the resources held before in place. Add, Remove and Rename set
 * changed_, which a successful Load or Save clears. Save rebuilds the whole file with Serialize
 * and replaces the one at path_.
 */
#include "terminal/resources/ResourceFile.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/files/FileIo.h"
#include "terminal/mac/BeRecord.h"

namespace terminal {

// The highest byte comes first, so 0x53545220 gives "STR ".
std::string ResTypeText(ResType t) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(t >> (24 - 8 * i));
  return s;
}

namespace {
constexpr size_t kMapHeader = 28;  // header copy, next map, file ref, attributes, two offsets

int Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return kMapReadErr;
}
}  // namespace

int ResourceFile::Parse(std::span<const uint8_t> b, ResourceFile& out, std::string* why) {
  // Sizes and offsets are held in 64 bits, so the sum of two 32-bit values read from the file
  // cannot wrap and slip past a bounds check.
  const uint64_t size = b.size();
  if (size < kHeaderArea && size < 16) return Fail(why, "file shorter than a resource header");
  const uint64_t dataOff = GetBe32(b, 0), mapOff = GetBe32(b, 4);
  const uint64_t dataLen = GetBe32(b, 8), mapLen = GetBe32(b, 12);
  if (dataOff + dataLen > size) return Fail(why, "data area beyond the end of the file");
  if (mapOff + mapLen > size) return Fail(why, "map beyond the end of the file");
  if (mapLen < kMapHeader) return Fail(why, "map too short");
  const std::span<const uint8_t> map = b.subspan(mapOff, mapLen);
  const std::span<const uint8_t> data = b.subspan(dataOff, dataLen);
  const uint64_t typeListOff = GetBe16(map, 24), nameListOff = GetBe16(map, 26);
  if (typeListOff + 2 > mapLen) return Fail(why, "type list outside the map");
  if (nameListOff > mapLen) return Fail(why, "name list outside the map");
  // The count is stored less one, and a map without types stores 0xFFFF: adding 1 and masking to
  // 16 bits turns that into 0.
  const uint64_t typeCount = (GetBe16(map, typeListOff) + 1u) & 0xFFFFu;
  if (typeListOff + 2 + 8 * typeCount > mapLen) return Fail(why, "type list overruns the map");

  // Each type has its own reference list. Lists that overlap would let a
  // small map name any number of resources (many types sharing one list of
  // empty references), so they mark a damaged file; apart, the lists bound
  // the resources by the map's size.
  std::vector<std::pair<uint64_t, uint64_t>> refLists;  // [begin, end) in the map
  for (uint64_t t = 0; t < typeCount; ++t) {
    const uint64_t entry = typeListOff + 2 + 8 * t;
    // Also stored less one but not masked, so 0xFFFF here means 65,536 references, and a listed
    // type has at least one.
    const uint64_t count = GetBe16(map, entry + 4) + 1u;
    // Counted from the start of the type list, not of the map. With the type list at 28 and a
    // stored offset of 10, the references begin at map position 38.
    const uint64_t refOff = typeListOff + GetBe16(map, entry + 6);
    if (refOff + 12 * count > mapLen) return Fail(why, "reference list overruns the map");
    refLists.emplace_back(refOff, refOff + 12 * count);
  }
  std::sort(refLists.begin(), refLists.end());
  // Once sorted by start, comparing neighbours is enough to find an overlap. Lists that just touch
  // pass, since the ends are exclusive.
  for (size_t i = 1; i < refLists.size(); ++i) {
    if (refLists[i].first < refLists[i - 1].second) {
      return Fail(why, "two types share a reference list");
    }
  }

  ResourceFile f;
  std::set<std::pair<ResType, int16_t>> seen;  // a crafted map may list very many
  // Every resource gets its own copy of its data. In a well-formed file the
  // data of the resources lie apart, so together they fit the data area; a
  // crafted map that points many references at one large block would
  // otherwise ask for far more memory than the file holds.
  uint64_t copied = 0;
  f.fileAttributes_ = GetBe16(map, 22);
  if (size >= kHeaderArea) f.headerReserved_.assign(b.begin() + 16, b.begin() + kHeaderArea);
  for (uint64_t t = 0; t < typeCount; ++t) {
    const uint64_t entry = typeListOff + 2 + 8 * t;
    const ResType type = GetBe32(map, entry);
    const uint64_t count = GetBe16(map, entry + 4) + 1u;
    const uint64_t refOff = typeListOff + GetBe16(map, entry + 6);
    if (refOff + 12 * count > mapLen) return Fail(why, "reference list overruns the map");
    for (uint64_t r = 0; r < count; ++r) {
      const uint64_t ref = refOff + 12 * r;
      Resource res;
      res.type = type;
      res.id = static_cast<int16_t>(GetBe16(map, ref));
      const int16_t nameOff = static_cast<int16_t>(GetBe16(map, ref + 2));
      res.attributes = map[ref + 4];
      // A three-byte offset into the data area, where a 4-byte length stands before the resource's
      // bytes. The bytes 01 02 03 give 0x010203.
      const uint64_t off = (uint64_t{map[ref + 5]} << 16) | GetBe16(map, ref + 6);
      if (off + 4 > dataLen) return Fail(why, "resource data outside the data area");
      const uint64_t len = GetBe32(data, off);
      if (off + 4 + len > dataLen) return Fail(why, "resource data overruns the data area");
      copied += len;
      if (copied > dataLen) return Fail(why, "resources share more data than the data area holds");
      res.data.assign(data.begin() + off + 4, data.begin() + off + 4 + len);
      // An offset of -1 marks a resource without a name, which is kept apart from one whose name
      // is empty.
      if (nameOff != -1) {
        if (nameOff < 0) return Fail(why, "bad name offset");
        const uint64_t at = nameListOff + static_cast<uint64_t>(nameOff);
        // The length byte must be known to lie in the map before map[at] is read, so the order of
        // the two tests matters.
        if (at + 1 > mapLen || at + 1 + map[at] > mapLen) return Fail(why, "name outside the map");
        res.hasName = true;
        res.name.assign(reinterpret_cast<const char*>(map.data() + at + 1), map[at]);
      }
      // Get stops at the first match, so a second resource with the same type and ID would be out
      // of its reach.
      if (!seen.insert({type, res.id}).second) return Fail(why, "the same resource twice");
      f.resources_.push_back(std::move(res));
    }
  }
  // The file's bytes carry no path, so the one already in out is kept across the move.
  f.path_ = out.path_;
  out = std::move(f);
  return kNoErr;
}

// Works in two passes: the first lays out data and names and notes their offsets by resource
// address, the second writes the references that point to them. resources_ must stay unchanged in
// between. An empty result means that a limit of the format was passed, and Save relies on that.
std::vector<uint8_t> ResourceFile::Serialize() const {
  // Types in order of first appearance; resources of a type in file order.
  std::vector<ResType> types;
  for (const auto& r : resources_) {
    if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
  }
  std::vector<uint8_t> dataArea, names;
  std::map<const Resource*, std::pair<uint32_t, int32_t>> where;  // data offset, name offset
  for (ResType type : types) {
    for (const auto& r : resources_) {
      if (r.type != type) continue;
      const uint32_t off = static_cast<uint32_t>(dataArea.size());
      BeWriter w(dataArea);
      w.U32(static_cast<uint32_t>(r.data.size()));
      w.Bytes(r.data);
      int32_t nameOff = -1;
      if (r.hasName) {
        nameOff = static_cast<int32_t>(names.size());
        const size_t n = std::min<size_t>(r.name.size(), 255);
        names.push_back(static_cast<uint8_t>(n));
        names.insert(names.end(), r.name.begin(), r.name.begin() + n);
      }
      where[&r] = {off, nameOff};
    }
  }
  // References hold 24-bit data offsets and signed 16-bit name offsets, so neither area may grow
  // past what those can reach.
  if (dataArea.size() > 0xFFFFFF || names.size() > 0x7FFF) return {};

  std::vector<uint8_t> typeList;
  std::vector<uint8_t> refLists;
  const size_t typeListSize = 2 + 8 * types.size();
  {
    BeWriter tw(typeList);
    // With no resources this wraps to 0xFFFF, which Parse reads back as no types.
    tw.U16(static_cast<uint16_t>(types.size() - 1));
    for (ResType type : types) {
      const auto count = std::count_if(resources_.begin(), resources_.end(),
                                       [&](const Resource& r) { return r.type == type; });
      if (count > 0x10000) return {};
      tw.U32(type);
      tw.U16(static_cast<uint16_t>(count - 1));
      // The reference lists follow the type list directly. With two types the first begins at 2 +
      // 16 = 18, and after 3 references of 12 bytes the second begins at 54.
      tw.U16(static_cast<uint16_t>(typeListSize + refLists.size()));
      BeWriter rw(refLists);
      for (const auto& r : resources_) {
        if (r.type != type) continue;
        const auto [off, nameOff] = where[&r];
        rw.U16(static_cast<uint16_t>(r.id));
        rw.U16(static_cast<uint16_t>(static_cast<int16_t>(nameOff)));
        rw.U8(r.attributes);
        rw.U24(off);
        rw.U32(0);
      }
    }
  }
  const size_t nameListOff = kMapHeader + typeList.size() + refLists.size();
  // The map stores this offset in 16 bits. The reference lists end where the names begin, so the
  // test also covers the list offsets already cast to 16 bits above.
  if (nameListOff > 0xFFFF) return {};
  const uint32_t dataOff = kHeaderArea;
  const uint32_t mapOff = dataOff + static_cast<uint32_t>(dataArea.size());
  const uint32_t mapLen = static_cast<uint32_t>(nameListOff + names.size());

  std::vector<uint8_t> out;
  BeWriter w(out);
  auto header = [&] {
    w.U32(dataOff);
    w.U32(mapOff);
    w.U32(static_cast<uint32_t>(dataArea.size()));
    w.U32(mapLen);
  };
  header();
  w.Bytes(headerReserved_);
  w.Bytes(dataArea);
  header();
  w.U32(0);  // next map
  w.U16(0);  // file reference
  w.U16(fileAttributes_);
  w.U16(static_cast<uint16_t>(kMapHeader));
  w.U16(static_cast<uint16_t>(nameListOff));
  w.Bytes(typeList);
  w.Bytes(refLists);
  w.Bytes(names);
  return out;
}

int ResourceFile::Load(const std::string& path, std::string* why) {
  std::vector<uint8_t> bytes;
  // Set before the read, so a later Save has a target even when the file was missing.
  path_ = path;
  switch (platform::ReadFileBytes(path, bytes, why)) {
    case platform::ReadStatus::Missing: return kFnfErr;
    case platform::ReadStatus::Unreadable: return kIoErr;
    case platform::ReadStatus::Ok: break;
  }
  const int err = Parse(bytes, *this, why);
  if (err == kNoErr) changed_ = false;
  return err;
}

int ResourceFile::Save(std::string* why) {
  const std::vector<uint8_t> bytes = Serialize();
  if (bytes.empty()) {
    if (why) *why = "resources too large for the file format";
    return kAddResFailed;
  }
  if (!platform::ReplaceFileAtomically(path_, bytes, why)) return kIoErr;
  changed_ = false;
  return kNoErr;
}

// The pointer leads to the stored resource itself, and a change made through it does not set
// changed_.
Resource* ResourceFile::Get(ResType type, int16_t id) {
  for (auto& r : resources_) {
    if (r.type == type && r.id == id) return &r;
  }
  return nullptr;
}
const Resource* ResourceFile::Get(ResType type, int16_t id) const {
  return const_cast<ResourceFile*>(this)->Get(type, id);
}

Resource* ResourceFile::GetNamed(ResType type, std::string_view name) {
  for (auto& r : resources_) {
    if (r.type == type && r.hasName && r.name == name) return &r;
  }
  return nullptr;
}
const Resource* ResourceFile::GetNamed(ResType type, std::string_view name) const {
  return const_cast<ResourceFile*>(this)->GetNamed(type, name);
}

Resource* ResourceFile::First(ResType type) {
  for (auto& r : resources_) {
    if (r.type == type) return &r;
  }
  return nullptr;
}

std::vector<Resource*> ResourceFile::OfType(ResType type) {
  std::vector<Resource*> out;
  for (auto& r : resources_) {
    if (r.type == type) out.push_back(&r);
  }
  return out;
}

bool ResourceFile::Add(ResType type, int16_t id, std::optional<std::string> name,
                       std::vector<uint8_t> data, uint8_t attributes) {
  // Type and ID together stay unique, as Parse also demands; a refused call changes nothing.
  if (Has(type, id)) return false;
  Resource r;
  r.type = type;
  r.id = id;
  r.hasName = name.has_value();
  if (name) r.name = name->substr(0, 255);
  r.attributes = attributes;
  r.data = std::move(data);
  resources_.push_back(std::move(r));
  changed_ = true;
  return true;
}

bool ResourceFile::Remove(ResType type, int16_t id) {
  const auto it = std::find_if(resources_.begin(), resources_.end(),
                               [&](const Resource& r) { return r.type == type && r.id == id; });
  if (it == resources_.end()) return false;
  resources_.erase(it);
  changed_ = true;
  return true;
}

bool ResourceFile::Rename(ResType type, int16_t id, std::optional<std::string> name) {
  Resource* r = Get(type, id);
  if (!r) return false;
  // Passing no name clears the flag, while an empty string keeps a name of length 0; Serialize
  // writes the two differently.
  r->hasName = name.has_value();
  r->name = name ? name->substr(0, 255) : std::string();
  changed_ = true;
  return true;
}

// Tries at most 500 IDs from start upwards and stops after 32767, the largest 16-bit ID. Counting
// in int keeps the sum from wrapping to a negative ID: from 32767 it tries that one ID and then
// gives up.
int ResourceFile::UniqueId(ResType type, int16_t start) const {
  for (int i = 0; i < 500; ++i) {
    const int id = start + i;
    if (id > 32767) break;
    if (!Has(type, static_cast<int16_t>(id))) return id;
  }
  return -1;
}

}  // namespace terminal
