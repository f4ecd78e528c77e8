/*
 * Turns a password into a storable text and checks passwords against it. HashPassword and
 * VerifyPasswordHash share Derive, so equal secret and salt give equal hashes, and Parse is the
 * one gate for stored text. The iteration count is not stored: changing it makes existing hashes
 * stop matching.
 */
#include "platform/crypto/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

#include "platform/crypto/Base64.h"

namespace platform {

namespace {

constexpr std::string_view kPrefix = "$k1$";
// Both sizes are multiples of 3, so their Base64 text has no padding and a fixed length.
constexpr size_t kSaltSize = 6;    // 8 Base64 characters
constexpr size_t kHashSize = 18;   // 24 Base64 characters
constexpr int kIterations = 100000;

bool Derive(std::string_view secret, const uint8_t* salt, uint8_t* out) {
  return PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt, kSaltSize, kIterations,
                           EVP_sha256(), kHashSize, out) == 1;
}

struct Parsed {
  std::vector<uint8_t> salt, hash;
};

bool Parse(std::string_view stored, Parsed& p) {
  constexpr size_t kSaltText = kSaltSize / 3 * 4, kHashText = kHashSize / 3 * 4;
  // The exact length, 4 + 8 + 1 + 24, is checked first, which keeps the indexing below within
  // bounds.
  if (stored.size() != kPrefix.size() + kSaltText + 1 + kHashText) return false;
  if (stored.substr(0, kPrefix.size()) != kPrefix || stored[kPrefix.size() + kSaltText] != '$') return false;
  auto salt = Base64Decode(stored.substr(kPrefix.size(), kSaltText));
  auto hash = Base64Decode(stored.substr(kPrefix.size() + kSaltText + 1));
  // Padding would pass the decoder but shorten the result: "AAAAAA==" gives 4 bytes, not 6.
  if (!salt || !hash || salt->size() != kSaltSize || hash->size() != kHashSize) return false;
  p.salt = std::move(*salt);
  p.hash = std::move(*hash);
  return true;
}

}  // namespace

std::string HashPassword(std::string_view secret) {
  uint8_t salt[kSaltSize], hash[kHashSize];
  if (RAND_bytes(salt, sizeof salt) != 1 || !Derive(secret, salt, hash)) return {};
  return std::string(kPrefix) + Base64Encode(salt, sizeof salt) + "$" + Base64Encode(hash, sizeof hash);
}

bool VerifyPasswordHash(std::string_view secret, std::string_view stored) {
  Parsed p;
  if (!Parse(stored, p)) return false;
  uint8_t hash[kHashSize];
  if (!Derive(secret, p.salt.data(), hash)) return false;
  // CRYPTO_memcmp takes the same time wherever the first difference lies, which memcmp does not
  // promise.
  return CRYPTO_memcmp(hash, p.hash.data(), kHashSize) == 0;
}

bool IsPasswordHash(std::string_view stored) {
  Parsed p;
  return Parse(stored, p);
}

}  // namespace platform
