#pragma once
// Detached Ed25519 signatures on libcrypto: a file's bytes checked against a
// 64-byte signature (as `openssl pkeyutl -sign -rawin` makes it) and a
// public key in PEM form.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class SignatureCheck {
  Valid,
  Invalid,        // the signature does not match the file and key (or is not 64 bytes)
  KeyUnusable,    // the key file is missing, unreadable or not an Ed25519 public key
  FileUnreadable  // the signed file cannot be read
};

SignatureCheck VerifyDetachedSignature(const std::string& filePath, const std::vector<uint8_t>& signature,
                                       const std::string& publicKeyPath);

}  // namespace platform
