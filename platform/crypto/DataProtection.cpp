/*
 * Seals short texts with a per-user key and opens them again. ProtectText and UnprotectText both
 * get the key through GetKey, which reads the key file or creates it first, and both wipe their
 * copy after the cipher has run. The sealed bytes are laid out as nonce, cipher text and tag, and
 * the two functions must agree on that layout and on the prefix.
 */
#include "platform/crypto/DataProtection.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/crypto/Base64.h"

namespace platform {

namespace {

constexpr std::string_view kPrefix = "dp1:";
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

std::string ConfigFolder() {
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules require, and HOME is tried next. With
  // neither, the empty result leaves no key path.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return x;
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config";
  return {};
}

// O_NOFOLLOW makes the open fail if the key path itself is a symbolic link.
bool ReadKey(const std::string& path, std::vector<uint8_t>& key) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) {
    ::fchmod(fd, 0600);  // a key readable by others is made private again
  }
  // One byte more than a key is requested, so a longer file returns 33 and is refused instead of
  // being cut to 32.
  key.assign(kKeySize + 1, 0);
  ssize_t n;
  do {
    n = ::read(fd, key.data(), key.size());
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n != static_cast<ssize_t>(kKeySize)) {
    key.clear();
    return false;
  }
  key.resize(kKeySize);
  return true;
}

// Makes the key file: written under a temporary name, then linked into place
// so that two programs starting together end up with one key.
bool CreateKey(const std::string& folder, const std::string& path) {
  ::mkdir(folder.c_str(), 0700);
  uint8_t key[kKeySize];
  if (RAND_bytes(key, sizeof key) != 1) return false;
  // The temporary file sits beside the final one because link cannot cross file systems.
  std::string tmp = path + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  const bool ok = ::write(fd, key, sizeof key) == static_cast<ssize_t>(sizeof key) && ::fsync(fd) == 0;
  ::close(fd);
  OPENSSL_cleanse(key, sizeof key);
  // EEXIST counts as success: another program has put its key in place first, and this one is
  // dropped. Unlike rename, link never replaces an existing key, which would make texts sealed
  // under it unreadable.
  const bool linked = ok && (::link(tmp.c_str(), path.c_str()) == 0 || errno == EEXIST);
  ::unlink(tmp.c_str());
  return linked;
}

// The mutex covers threads of this process; between processes, the link step in CreateKey settles
// whose key stays.
bool GetKey(std::vector<uint8_t>& key) {
  static std::mutex m;
  std::lock_guard<std::mutex> lock(m);
  const std::string path = ProtectionKeyPath();
  if (path.empty()) return false;
  if (ReadKey(path, key)) return true;
  // Two folder levels may need making: the program's own and the configuration folder above it.
  // The mkdir results are ignored because an existing folder is fine, and a real failure shows up
  // in mkstemp.
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string parent = folder.substr(0, folder.rfind('/'));
  ::mkdir(parent.c_str(), 0700);
  // The file is read back rather than using the generated bytes, since the key in place may be
  // another program's.
  return CreateKey(folder, path) && ReadKey(path, key);
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

std::string ProtectionKeyPath() {
  const std::string base = ConfigFolder();
  if (base.empty()) return {};
  return base + "/orvo-talvex-nimb/protection.key";
}

// Checks prefix, Base64 and minimum length without touching the key, so true does not mean that
// UnprotectText will succeed.
bool IsProtectedText(std::string_view stored) {
  if (stored.substr(0, kPrefix.size()) != kPrefix) return false;
  const auto raw = Base64Decode(stored.substr(kPrefix.size()));
  return raw && raw->size() >= kNonceSize + kTagSize;
}

std::string ProtectText(std::string_view plain) {
  if (plain.empty()) return {};
  std::vector<uint8_t> key;
  if (!GetKey(key)) {
    std::fprintf(stderr, "data protection: no key at %s\n", ProtectionKeyPath().c_str());
    return {};
  }
  // For "abc" this is 12 + 3 + 16 = 31 bytes, which become 44 Base64 characters, 48 with the
  // prefix.
  std::vector<uint8_t> out(kNonceSize + plain.size() + kTagSize);
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  int len = 0, fin = 0;
  // The nonce is drawn anew for every call, because GCM must not reuse one under the same key;
  // equal texts therefore give different stored forms. The update with a null output feeds the
  // prefix in as authenticated data, so it is covered by the tag without being encrypted.
  const bool ok =
      ctx && RAND_bytes(out.data(), kNonceSize) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), out.data()) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(kPrefix.data()),
                        static_cast<int>(kPrefix.size())) == 1 &&
      EVP_EncryptUpdate(ctx.get(), out.data() + kNonceSize, &len,
                        reinterpret_cast<const uint8_t*>(plain.data()), static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceSize + len, &fin) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                          out.data() + kNonceSize + plain.size()) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) return {};
  return std::string(kPrefix) + Base64Encode(out);
}

std::optional<std::string> UnprotectText(std::string_view stored) {
  if (stored.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const auto raw = Base64Decode(stored.substr(kPrefix.size()));
  if (!raw || raw->size() < kNonceSize + kTagSize) return std::nullopt;
  std::vector<uint8_t> key;
  if (!GetKey(key)) return std::nullopt;
  // Cannot wrap below zero, because the size was checked above; 31 stored bytes give n = 3.
  const size_t n = raw->size() - kNonceSize - kTagSize;
  std::string plain(n, '\0');
  std::vector<uint8_t> tag(raw->end() - kTagSize, raw->end());
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  int len = 0, fin = 0;
  // Mirrors the steps of ProtectText, prefix first. The tag must be set before the final call,
  // which does the comparison; until then the decrypted bytes are unverified.
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), raw->data()) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(kPrefix.data()),
                        static_cast<int>(kPrefix.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()), &len, raw->data() + kNonceSize,
                        static_cast<int>(n)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()) + len, &fin) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) {
    // Bytes decrypted under a failed tag must not be handed out, so they are wiped.
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}

}  // namespace platform
