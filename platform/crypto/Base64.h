#pragma once
// Base64 text (RFC 4648, standard alphabet, '=' padding) for the stored forms
// of protected data and password hashes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string Base64Encode(const uint8_t* data, size_t size);
inline std::string Base64Encode(const std::vector<uint8_t>& v) { return Base64Encode(v.data(), v.size()); }
// nullopt for any character outside the alphabet, a bad length or bad padding.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

}  // namespace platform
