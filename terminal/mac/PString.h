#pragma once
// Length-prefixed Mac Roman strings: one length byte, at most 255 characters.
// In memory they are std::string (the characters, no length byte); these
// helpers move them in and out of fixed fields and byte streams.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace terminal {

// The string held in a fixed field of `fieldSize` bytes (length byte
// included); a length that overruns the field is cut to the field.
std::string PStrFromField(std::span<const uint8_t> field);
// Writes `text` into a field of `fieldSize` bytes: length byte, characters
// (cut to fieldSize - 1 and 255), the rest of the field left as it was.
void PStrToField(std::span<uint8_t> field, std::string_view text);
// Appends a length byte and the characters (cut to 255).
void AppendPStr(std::string& out, std::string_view text);

// Mac Roman <-> UTF-8 for showing and taking texts.
std::string MacRomanToUtf8(std::string_view mac);
// Characters Mac Roman lacks become '?'.
std::string Utf8ToMacRoman(std::string_view utf8);

}  // namespace terminal
