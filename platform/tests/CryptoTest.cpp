/*
 * Checks the Base64 coding, the sealing of texts under a key file and the salted password hashes.
 * The sealing test runs inside a ConfigHome, which redirects the configuration folder through the
 * environment; the other tests need no set-up.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/crypto/Base64.h"
#include "platform/crypto/DataProtection.h"
#include "platform/crypto/PasswordHash.h"
#include "tests/support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
// Points XDG_CONFIG_HOME into a new temporary folder for its lifetime, so the test does not touch
// the user's own key. It has to exist before the first ProtectText call.
struct ConfigHome {
  fs::path path;
  std::string old;
  ConfigHome() {
    path = testsupport::MakeTempDir("crypto-test");
    // Copied into a string, because setenv may invalidate the pointer from getenv.
    if (const char* o = std::getenv("XDG_CONFIG_HOME")) old = o;
    setenv("XDG_CONFIG_HOME", (path / "cfg").c_str(), 1);
  }
  ~ConfigHome() {
    if (old.empty()) unsetenv("XDG_CONFIG_HOME"); else setenv("XDG_CONFIG_HOME", old.c_str(), 1);
    fs::remove_all(path);
  }
};
}  // namespace

TEST(Base64, RoundTripAndRejects) {
  // Lengths 0 to 6 cover each remainder of division by 3: "f" ends in two padding signs, "fo" in
  // one, "foo" in none.
  for (std::string s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    const auto enc = Base64Encode(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    auto dec = Base64Decode(enc);
    ASSERT_TRUE(dec) << s;
    EXPECT_EQ(std::string(dec->begin(), dec->end()), s);
  }
  EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>("foobar"), 6), "Zm9vYmFy");
  // In order: a length that is no multiple of 4, padding before a letter, a character outside the
  // alphabet, leading padding, and one letter whose 6 bits make no whole byte.
  for (const char* bad : {"Zm9", "Zm=v", "Zm9v!A==", "=AAA", "A==="}) EXPECT_FALSE(Base64Decode(bad)) << bad;
}

TEST(DataProtection, SealsUnderAPrivateKeyMadeOnFirstUse) {
  ConfigHome home;
  const std::string sealed = ProtectText("s3cret pw");
  ASSERT_TRUE(IsProtectedText(sealed));
  EXPECT_EQ(sealed.find("s3cret"), std::string::npos);
  EXPECT_NE(ProtectText("s3cret pw"), sealed);  // fresh nonce each time
  EXPECT_EQ(UnprotectText(sealed), "s3cret pw");
  struct stat st {};
  ASSERT_EQ(stat(ProtectionKeyPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(fs::path(ProtectionKeyPath()).parent_path().c_str(), &st), 0);
  // No bit for group or others may be set on the key's folder.
  EXPECT_EQ(st.st_mode & 077, 0u);

  // A changed byte, a plain text, a cut form: no plain text.
  std::string tampered = sealed;
  // Picks a letter that differs from the present one, so the text is changed in every case.
  tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(UnprotectText(tampered));
  EXPECT_FALSE(UnprotectText("plain"));
  EXPECT_FALSE(UnprotectText(sealed.substr(0, 12)));
  EXPECT_FALSE(IsProtectedText("plain"));
  // An empty text stays empty instead of being sealed.
  EXPECT_EQ(ProtectText(""), "");

  // Another user's key (here: the key replaced) cannot open it.
  fs::remove(ProtectionKeyPath());
  EXPECT_FALSE(UnprotectText(sealed));
}

TEST(PasswordHash, SaltedFormFitsAndVerifies) {
  const std::string a = HashPassword("1234"), b = HashPassword("1234");
  EXPECT_NE(a, b);                 // salted
  EXPECT_LE(a.size(), 39u);        // fits a 40-unit buffer
  // At least one character is neither digit nor minus, which sets a hash apart from a plain number
  // like the one rejected at the end.
  EXPECT_NE(a.find_first_not_of("-0123456789"), std::string::npos);
  EXPECT_TRUE(IsPasswordHash(a));
  EXPECT_TRUE(VerifyPasswordHash("1234", a));
  EXPECT_TRUE(VerifyPasswordHash("1234", b));
  EXPECT_FALSE(VerifyPasswordHash("1235", a));
  EXPECT_FALSE(VerifyPasswordHash("", a));
  EXPECT_FALSE(VerifyPasswordHash("1234", a.substr(0, a.size() - 1)));
  EXPECT_FALSE(IsPasswordHash("158157156255"));
}
