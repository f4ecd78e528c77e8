#pragma once
// A language resource pack file ("<name>.lang"): the stand-in for a language
// resource library. The file is data only:
//
//   header   "DASHLANG" u32 version(1) u32 flags(1 company, 2 language)
//            i32 company i32 language u32 entry count u32 0
//   entries  count x { u32 kind u32 id u32 format u32 offset u32 size }
//   data     kind 1 string (UTF-16LE), 2 dialog, 3 bitmap, 4 icon, 5 name,
//            6 document (HTML, as written)
//
// A dialog's data: i32 x y width height, caption, styles, u32 control count,
// then per control i32 id, class, text, i32 x y width height, styles; texts
// are u32 unit count + UTF-16LE units, class and style words u32 byte count
// + ASCII, a style list is u32 count + words. All little-endian.
//
// Opening checks the whole file: a cut or damaged pack gives an error, never
// a read outside the file.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/langpack/LangPackData.h"

namespace platform {

class LangPack {
 public:
  // Reads and checks a pack file; nullptr with `error` set when it cannot be
  // read or is not a sound pack.
  static std::unique_ptr<LangPack> Open(const std::string& path, std::string* error = nullptr);
  static std::unique_ptr<LangPack> Parse(std::span<const uint8_t> bytes, std::string* error = nullptr);
  // The bytes of a pack file holding `data`.
  static std::vector<uint8_t> Serialize(const LangPackData& data);

  const std::string& Path() const { return path_; }
  std::optional<int32_t> Company() const { return data_.company; }
  std::optional<int32_t> Language() const { return data_.language; }
  const WString& Name() const { return data_.name; }
  // String `id`; nullopt when the pack has none.
  std::optional<WString> String(uint32_t id) const;
  // String `id`, or empty text.
  WString Text(uint32_t id) const;
  const DialogTemplate* Dialog(uint32_t id) const;
  const PackImage* Bitmap(uint32_t id) const;
  const PackImage* Icon(uint32_t id) const;
  // Document `id` (HTML bytes), or nullptr.
  const std::vector<uint8_t>* Document(uint32_t id) const;
  const LangPackData& Data() const { return data_; }

 private:
  std::string path_;
  LangPackData data_;
};

}  // namespace platform
