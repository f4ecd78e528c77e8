#pragma once
// Salted one-way password hashes (PBKDF2-HMAC-SHA256 through libcrypto) in a
// short text form: "$k1$" + 8 Base64 characters of salt + "$" + 24 Base64
// characters of hash (37 characters). The form always holds '$' and letters,
// so it can never be taken for a text of digits and minus signs.

#include <string>
#include <string_view>

namespace platform {

// A new hash of `secret` under a fresh random salt; empty when no random
// bytes could be had.
std::string HashPassword(std::string_view secret);
// Whether `secret` hashed under the salt of `stored` gives `stored`.
bool VerifyPasswordHash(std::string_view secret, std::string_view stored);
bool IsPasswordHash(std::string_view stored);

}  // namespace platform
