#pragma once
// The content rules of received files: the text test, the conversion of
// received text to Linux's convention and the type guesses of string list
// 335.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace terminal {

// Counts bytes 0-3, 5-7, 11, 14-25 and 28-31: none means text; with some it
// is text only in the user's mode 'T' and with fewer than 10.
bool IsTextBlock(std::span<const uint8_t> data, char userMode);

// Received text to Linux's convention: CR LF and a lone CR become LF, NUL is
// dropped, ^Z ends the conversion of this block. `lastByte` carries the last
// received byte copied (a CR written as LF counts as CR) across blocks.
void ConvertReceivedText(std::span<const uint8_t> data, uint8_t& lastByte, std::vector<uint8_t>& out);

// One rule of string list 335: letter, creator (4), type (4), pattern.
// Rule '0' matches data that begins with the pattern, '1' a name that ends
// with it (letters compared without case). Items of 9 characters or fewer
// are ignored; the walk ends at an empty item. Returns creator and type.
std::optional<std::pair<uint32_t, uint32_t>> GuessFileType(const std::vector<std::string>& rules,
                                                           std::span<const uint8_t> data,
                                                           std::string_view name);

uint32_t FourCC(std::string_view s);
std::string FourCCText(uint32_t t);

}  // namespace terminal
