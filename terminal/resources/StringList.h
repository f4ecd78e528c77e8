#pragma once
// 'STR#' string lists: a big-endian 16-bit count, then that many
// length-prefixed strings packed one after the other. Items are 1-based.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

using StringList = std::vector<std::string>;

// The items of a list resource; nullopt when the count or a length runs past
// the resource's end.
std::optional<StringList> ParseStringList(std::span<const uint8_t> data);
std::vector<uint8_t> BuildStringList(const StringList& items);

// Item n (1-based); empty when the list or the item is missing.
std::string GetItem(const StringList& list, int n);
// Sets item n: items missing below n are added empty; an n more than 7 past
// the end (or below 1) is ignored. Returns whether the list changed.
bool SetItem(StringList& list, int n, std::string_view text);
void AppendItem(StringList& list, std::string_view text);

}  // namespace terminal
