#pragma once
// What a language resource pack holds: its company and language numbers
// (either may be absent), a name, strings, dialog templates with numeric
// control ids, bitmaps and icons by id, and HTML documents by id.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/WideText.h"

namespace platform {

struct PackRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PackRect&) const = default;
};

struct DialogControl {
  int32_t id = 0;
  std::string cls;                 // STATIC, BUTTON, EDIT, ...
  WString text;
  PackRect rect;
  std::vector<std::string> styles;  // style words as written
  bool operator==(const DialogControl&) const = default;
};

struct DialogTemplate {
  int32_t id = 0;
  WString caption;
  PackRect rect;
  std::vector<std::string> styles;
  std::vector<DialogControl> controls;
  bool HasStyle(std::string_view word) const;
  const DialogControl* Control(int32_t controlId) const;
  bool operator==(const DialogTemplate&) const = default;
};

enum class ImageFormat : uint32_t { Bmp = 1, Png = 2, Jpeg = 3, Gif = 4, Ico = 5 };

struct PackImage {
  ImageFormat format = ImageFormat::Bmp;
  std::vector<uint8_t> bytes;
  bool operator==(const PackImage&) const = default;
};

struct LangPackData {
  std::optional<int32_t> company;
  std::optional<int32_t> language;
  WString name;
  std::map<uint32_t, WString> strings;
  std::map<uint32_t, DialogTemplate> dialogs;
  std::map<uint32_t, PackImage> bitmaps;
  std::map<uint32_t, PackImage> icons;
  // Documents by id (an HTML page each: the user guide).
  std::map<uint32_t, std::vector<uint8_t>> documents;
  bool operator==(const LangPackData&) const = default;
};

// File-name extension of an image format ("bmp", ...), and back.
const char* ImageFormatExtension(ImageFormat f);
std::optional<ImageFormat> ImageFormatFromExtension(std::string_view ext);

}  // namespace platform
