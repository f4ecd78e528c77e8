/*
 * Writes and reads a binary language pack: a 32-byte header, a table of 20-byte entries, then the
 * entries' data. Serialize encodes each item into its own byte block and lays the blocks out
 * behind the table. Parse checks the header, the bounds of every entry and that none overlap
 * before it decodes anything, using Cursor for the nested dialog data. Open adds file reading and
 * remembers the path. The finished pack holds copies, so the lookup methods do not depend on the
 * input bytes.
 */
#include "platform/langpack/LangPack.h"

#include <algorithm>
#include <cstring>

#include "platform/files/FileIo.h"
#include "platform/files/LeRecord.h"

namespace platform {

namespace {

constexpr char kMagic[8] = {'D', 'A', 'S', 'H', 'L', 'A', 'N', 'G'};
constexpr uint32_t kVersion = 1;
// Magic 8 bytes, then version, flags, company, language, entry count and one zero word of 4 bytes
// each: 8 + 6 * 4 = 32.
constexpr size_t kHeaderSize = 32;
// Five 32-bit values: kind, id, format, offset and size.
constexpr size_t kEntrySize = 20;
// These numbers are stored in the entry table, so changing one makes existing packs read wrongly.
enum Kind : uint32_t { kString = 1, kDialog = 2, kBitmap = 3, kIcon = 4, kName = 5, kDocument = 6 };
// Limits that no real pack comes near; they keep a damaged count from
// making the reader allocate without end.
constexpr uint32_t kMaxControls = 4096;
constexpr uint32_t kMaxStyles = 64;

// The length counts 16-bit units, not bytes, and Cursor::Text relies on that. PutWord stores a
// byte count instead.
void PutText(LeWriter& w, WStringView s) {
  w.U32(static_cast<uint32_t>(s.size()));
  for (char16_t c : s) w.U16(c);
}
void PutWord(LeWriter& w, std::string_view s) {
  w.U32(static_cast<uint32_t>(s.size()));
  w.Bytes({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
}
void PutStyles(LeWriter& w, const std::vector<std::string>& styles) {
  w.U32(static_cast<uint32_t>(styles.size()));
  for (const auto& s : styles) PutWord(w, s);
}
void PutRect(LeWriter& w, const PackRect& r) {
  w.I32(r.x);
  w.I32(r.y);
  w.I32(r.width);
  w.I32(r.height);
}

// Reading with every length checked against what is left.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> in) : r_(in) {}
  // Failure sticks, whether it came from the reader running out or from a refused length, so
  // callers can read several fields and test once.
  bool Failed() const { return r_.Failed() || bad_; }
  uint32_t U32() { return r_.U32(); }
  int32_t I32() { return r_.I32(); }
  WString Text() {
    const uint32_t n = r_.U32();
    // Tested before reserve, so a damaged length cannot ask for a huge buffer. Dividing what is
    // left, rather than doubling n, avoids overflow: with 10 bytes left, at most 5 units pass.
    if (Failed() || n > r_.Remaining() / 2) return Fail<WString>();
    WString s;
    s.reserve(n);
    for (uint32_t i = 0; i < n; ++i) s.push_back(r_.U16());
    return s;
  }
  std::string Word() {
    const uint32_t n = r_.U32();
    if (Failed() || n > r_.Remaining()) return Fail<std::string>();
    auto b = r_.Bytes(n);
    return std::string(b.begin(), b.end());
  }
  std::vector<std::string> Styles() {
    const uint32_t n = r_.U32();
    if (Failed() || n > kMaxStyles) return Fail<std::vector<std::string>>();
    std::vector<std::string> v;
    // Stops at the first bad word instead of collecting empty ones up to n.
    for (uint32_t i = 0; i < n && !Failed(); ++i) v.push_back(Word());
    return v;
  }
  PackRect Rect() {
    PackRect rc;
    rc.x = r_.I32();
    rc.y = r_.I32();
    rc.width = r_.I32();
    rc.height = r_.I32();
    return rc;
  }
  bool AtEnd() const { return r_.Remaining() == 0; }
  size_t Remaining() const { return r_.Remaining(); }

 private:
  template <class T>
  T Fail() {
    bad_ = true;
    return T{};
  }
  LeReader r_;
  bool bad_ = false;
};

// Reads the fields in the order Serialize writes them, so the two must change together. On failure
// d may be partly filled, and Parse discards it.
bool ParseDialog(std::span<const uint8_t> bytes, uint32_t id, DialogTemplate& d) {
  Cursor c(bytes);
  d.id = static_cast<int32_t>(id);
  d.rect = c.Rect();
  d.caption = c.Text();
  d.styles = c.Styles();
  const uint32_t n = c.U32();
  if (c.Failed() || n > kMaxControls) return false;
  for (uint32_t i = 0; i < n && !c.Failed(); ++i) {
    DialogControl ctl;
    ctl.id = c.I32();
    ctl.cls = c.Word();
    ctl.text = c.Text();
    ctl.rect = c.Rect();
    ctl.styles = c.Styles();
    d.controls.push_back(std::move(ctl));
  }
  // Leftover bytes also count as damage, since they show that the lengths inside do not agree with
  // the entry's size.
  return !c.Failed() && c.AtEnd();
}

}  // namespace

bool DialogTemplate::HasStyle(std::string_view word) const {
  return std::any_of(styles.begin(), styles.end(), [&](const std::string& s) { return EqualsNoCase(s, word); });
}

// With duplicate ids the first control wins. The pointer leads into `controls` and is lost when
// that vector changes.
const DialogControl* DialogTemplate::Control(int32_t controlId) const {
  for (const auto& c : controls) {
    if (c.id == controlId) return &c;
  }
  return nullptr;
}

const char* ImageFormatExtension(ImageFormat f) {
  switch (f) {
    case ImageFormat::Bmp: return "bmp";
    case ImageFormat::Png: return "png";
    case ImageFormat::Jpeg: return "jpg";
    case ImageFormat::Gif: return "gif";
    case ImageFormat::Ico: return "ico";
  }
  // Reached when the value matches no enumerator, which a cast from a number can produce.
  return "";
}

// Expects the extension without its dot. Both "jpg" and "jpeg" are accepted, but
// ImageFormatExtension gives back "jpg" for either.
std::optional<ImageFormat> ImageFormatFromExtension(std::string_view ext) {
  const std::string e = ToLowerAscii(ext);
  if (e == "bmp") return ImageFormat::Bmp;
  if (e == "png") return ImageFormat::Png;
  if (e == "jpg" || e == "jpeg") return ImageFormat::Jpeg;
  if (e == "gif") return ImageFormat::Gif;
  if (e == "ico") return ImageFormat::Ico;
  return std::nullopt;
}

// Builds all blocks first, because the table in front of them needs their number and sizes. The id
// written for a dialog is its map key, not the id inside the template.
std::vector<uint8_t> LangPack::Serialize(const LangPackData& data) {
  struct Entry {
    uint32_t kind, id, format;
    std::vector<uint8_t> bytes;
  };
  std::vector<Entry> entries;
  {
    std::vector<uint8_t> b;
    LeWriter w(b);
    // Names and strings carry no length of their own; the entry's size in the table gives it.
    for (char16_t ch : data.name) w.U16(ch);
    entries.push_back({kName, 0, 0, std::move(b)});
  }
  for (const auto& [id, text] : data.strings) {
    std::vector<uint8_t> b;
    LeWriter w(b);
    for (char16_t ch : text) w.U16(ch);
    entries.push_back({kString, id, 0, std::move(b)});
  }
  for (const auto& [id, d] : data.dialogs) {
    std::vector<uint8_t> b;
    LeWriter w(b);
    PutRect(w, d.rect);
    PutText(w, d.caption);
    PutStyles(w, d.styles);
    w.U32(static_cast<uint32_t>(d.controls.size()));
    for (const auto& c : d.controls) {
      w.I32(c.id);
      PutWord(w, c.cls);
      PutText(w, c.text);
      PutRect(w, c.rect);
      PutStyles(w, c.styles);
    }
    entries.push_back({kDialog, id, 0, std::move(b)});
  }
  for (const auto& [id, img] : data.bitmaps) entries.push_back({kBitmap, id, uint32_t(img.format), img.bytes});
  for (const auto& [id, img] : data.icons) entries.push_back({kIcon, id, uint32_t(img.format), img.bytes});
  for (const auto& [id, doc] : data.documents) entries.push_back({kDocument, id, 0, doc});

  std::vector<uint8_t> out;
  LeWriter w(out);
  w.Bytes({reinterpret_cast<const uint8_t*>(kMagic), sizeof kMagic});
  w.U32(kVersion);
  // The flags tell a missing company or language from one whose value is 0, as the fields below
  // hold 0 in both cases.
  w.U32((data.company ? 1u : 0u) | (data.language ? 2u : 0u));
  w.I32(data.company.value_or(0));
  w.I32(data.language.value_or(0));
  w.U32(static_cast<uint32_t>(entries.size()));
  w.U32(0);
  // Offsets count from the start of the file. With two entries the data starts at 32 + 2 * 20 =
  // 72, and if the first has 6 bytes the second starts at 78.
  uint32_t offset = static_cast<uint32_t>(kHeaderSize + kEntrySize * entries.size());
  for (const auto& e : entries) {
    w.U32(e.kind);
    w.U32(e.id);
    w.U32(e.format);
    w.U32(offset);
    w.U32(static_cast<uint32_t>(e.bytes.size()));
    offset += static_cast<uint32_t>(e.bytes.size());
  }
  // Has to follow the order of the table loop, which worked out the offsets by adding up the
  // sizes.
  for (const auto& e : entries) w.Bytes(e.bytes);
  return out;
}

// Goes through the table twice: first to check where every entry lies, then to decode. On failure
// it returns null, fills `error` if given and drops the partly built pack.
std::unique_ptr<LangPack> LangPack::Parse(std::span<const uint8_t> bytes, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<LangPack> {
    if (error) *error = why;
    return nullptr;
  };
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    return fail("not a language pack (bad header)");
  }
  LeReader h(bytes.subspan(sizeof kMagic));
  const uint32_t version = h.U32();
  const uint32_t flags = h.U32();
  const int32_t company = h.I32();
  const int32_t language = h.I32();
  const uint32_t count = h.U32();
  if (version != kVersion) return fail("unsupported language pack version " + std::to_string(version));
  // Dividing avoids an overflowing product and limits count before memory is reserved for it. A
  // file of 100 bytes has room for (100 - 32) / 20 = 3 entries.
  if (count > (bytes.size() - kHeaderSize) / kEntrySize) return fail("language pack is truncated (entry table)");
  auto pack = std::make_unique<LangPack>();
  LangPackData& d = pack->data_;
  if (flags & 1) d.company = company;
  if (flags & 2) d.language = language;
  // Every entry's data is copied out, so entries must lie apart: entries
  // pointing at one range again and again would make a small pack ask for
  // any amount of memory. Empty entries take no room and may share a place.
  struct Range {
    uint32_t offset, size, index;
  };
  std::vector<Range> ranges;
  ranges.reserve(count);
  {
    LeReader table(bytes.subspan(kHeaderSize, count * kEntrySize));
    for (uint32_t i = 0; i < count; ++i) {
      // Kind, id and format are skipped here; the second pass reads them.
      table.U32();
      table.U32();
      table.U32();
      const uint32_t offset = table.U32(), size = table.U32();
      // The offset is tested first so that the subtraction cannot wrap below zero.
      if (offset > bytes.size() || size > bytes.size() - offset) {
        return fail("language pack is truncated (entry " + std::to_string(i) + " beyond the end)");
      }
      // The table index is kept because sorting loses it and the overlap message names the entries
      // by it.
      if (size > 0) ranges.push_back({offset, size, i});
    }
  }
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.offset < b.offset; });
  // After sorting by offset, comparing neighbours is enough to find an overlap. Ranges may touch:
  // 72 + 6 = 78 fits before an entry at 78 but not before one at 77. The sum is taken in 64 bits
  // so that it cannot wrap.
  for (size_t k = 1; k < ranges.size(); ++k) {
    if (uint64_t{ranges[k - 1].offset} + ranges[k - 1].size > ranges[k].offset) {
      return fail("language pack is damaged (entries " + std::to_string(std::min(ranges[k - 1].index, ranges[k].index)) +
                  " and " + std::to_string(std::max(ranges[k - 1].index, ranges[k].index)) + " overlap)");
    }
  }
  // The first pass has checked every offset and size, so the subspan below stays within the input.
  LeReader table(bytes.subspan(kHeaderSize, count * kEntrySize));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t kind = table.U32(), id = table.U32(), format = table.U32();
    const uint32_t offset = table.U32(), size = table.U32();
    const auto blob = bytes.subspan(offset, size);
    // Joins byte pairs with the low byte first, so 41 00 becomes 0x0041. An odd last byte is left
    // out; strings refuse an odd size before they get here, while the name does not.
    auto wide = [&] {
      WString s;
      for (size_t k = 0; k + 1 < blob.size(); k += 2) s.push_back(static_cast<char16_t>(blob[k] | (blob[k + 1] << 8)));
      return s;
    };
    switch (kind) {
      case kName:
        d.name = wide();
        break;
      case kString:
        if (size % 2) return fail("language pack string " + std::to_string(id) + " is damaged");
        // If an id occurs twice within a kind, the later entry replaces the earlier one.
        d.strings[id] = wide();
        break;
      case kDialog: {
        DialogTemplate t;
        if (!ParseDialog(blob, id, t)) return fail("language pack dialog " + std::to_string(id) + " is damaged");
        d.dialogs[id] = std::move(t);
        break;
      }
      case kBitmap:
      case kIcon: {
        // The number is cast straight to ImageFormat below, so these bounds must follow the enum
        // when a format is added.
        if (format < 1 || format > 5) return fail("language pack picture " + std::to_string(id) + " has no known format");
        // Bitmaps and icons are kept in separate maps, so the same id can be used in both.
        auto& target = kind == kBitmap ? d.bitmaps : d.icons;
        target[id] = PackImage{static_cast<ImageFormat>(format), std::vector<uint8_t>(blob.begin(), blob.end())};
        break;
      }
      case kDocument:
        d.documents[id] = std::vector<uint8_t>(blob.begin(), blob.end());
        break;
      default:
        break;  // kinds of later versions are passed over
    }
  }
  return pack;
}

// Read errors are passed on as they come, while parse errors get the path put in front because
// Parse does not know it.
std::unique_ptr<LangPack> LangPack::Open(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  // Kept apart from `error`, which may be null.
  std::string why;
  if (ReadFileBytes(path, bytes, &why) != ReadStatus::Ok) {
    if (error) *error = why;
    return nullptr;
  }
  auto pack = Parse(bytes, &why);
  if (!pack) {
    if (error) *error = path + ": " + why;
    return nullptr;
  }
  pack->path_ = path;
  return pack;
}

// Null means the id is absent, while a stored empty string comes back as an empty value. Text
// below gives an empty string in both cases.
std::optional<WString> LangPack::String(uint32_t id) const {
  auto it = data_.strings.find(id);
  if (it == data_.strings.end()) return std::nullopt;
  return it->second;
}

WString LangPack::Text(uint32_t id) const { return String(id).value_or(WString()); }

// Like the lookups below, returns a pointer into the pack's own data, or null for an unknown id;
// it must not outlive the pack.
const DialogTemplate* LangPack::Dialog(uint32_t id) const {
  auto it = data_.dialogs.find(id);
  return it == data_.dialogs.end() ? nullptr : &it->second;
}

const PackImage* LangPack::Bitmap(uint32_t id) const {
  auto it = data_.bitmaps.find(id);
  return it == data_.bitmaps.end() ? nullptr : &it->second;
}

const PackImage* LangPack::Icon(uint32_t id) const {
  auto it = data_.icons.find(id);
  return it == data_.icons.end() ? nullptr : &it->second;
}

// The bytes are handed out as stored; Parse does not look inside documents.
const std::vector<uint8_t>* LangPack::Document(uint32_t id) const {
  auto it = data_.documents.find(id);
  return it == data_.documents.end() ? nullptr : &it->second;
}

}  // namespace platform
