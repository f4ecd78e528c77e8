/*
 * Checks a file against a detached signature and a public key file. The key is loaded first, then
 * the whole signed file is read into memory, and only then is the signature examined, so an
 * unusable key is reported ahead of other problems. The OpenSSL objects are held by unique_ptr and
 * freed on every return path.
 */
#include "platform/crypto/SignatureCheck.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>

#include "platform/files/FileIo.h"

namespace platform {

namespace {

constexpr size_t kSignatureSize = 64;

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

std::unique_ptr<EVP_PKEY, KeyFree> ReadPublicKey(const std::string& path) {
  std::vector<uint8_t> pem;
  if (path.empty() || ReadFileBytes(path, pem) != ReadStatus::Ok || pem.empty()) return nullptr;
  // The BIO reads straight from pem without copying, so pem must be declared before it and outlive
  // it.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  if (!bio) return nullptr;
  std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
  return key;
}

}  // namespace

SignatureCheck VerifyDetachedSignature(const std::string& filePath, const std::vector<uint8_t>& signature,
                                       const std::string& publicKeyPath) {
  auto key = ReadPublicKey(publicKeyPath);
  if (!key) return SignatureCheck::KeyUnusable;
  std::vector<uint8_t> data;
  if (ReadFileBytes(filePath, data) != ReadStatus::Ok) return SignatureCheck::FileUnreadable;
  if (signature.size() != kSignatureSize) return SignatureCheck::Invalid;
  std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
  // No digest is named because Ed25519 does its own hashing; it also needs the one-shot
  // EVP_DigestVerify, not update calls.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    return SignatureCheck::KeyUnusable;
  const int ok = EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size());
  // A mismatch gives 0 and other errors may give negative values; both become Invalid.
  return ok == 1 ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

}  // namespace platform
