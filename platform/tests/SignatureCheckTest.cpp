// Detached signatures made by the openssl command and checked by our code:
// a good one, a changed file, a changed or cut signature, a foreign key, and
// keys that cannot be used.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/crypto/SignatureCheck.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using platform::SignatureCheck;

namespace {

// Runs an openssl command line made of fixed words and test paths.
void OpenSsl(const std::string& args) {
  // A failed ASSERT leaves only this function and the caller goes on, so SetUp checks the size of
  // the signature at its end as well.
  const std::string command = "openssl " + args + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::vector<uint8_t> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // The empty braces stand for the end-of-stream iterator. A file that cannot be opened gives an
  // empty vector.
  return {std::istreambuf_iterator<char>(in), {}};
}

class SignatureCheckTest : public ::testing::Test {
 protected:
  // Makes two key pairs and signs the same program with each, so the foreign signature is well
  // formed and differs only in its key. Ed25519 signs the data itself and not a digest made
  // beforehand, hence -rawin, and its signatures are 64 bytes long.
  void SetUp() override {
    for (const char* name : {"key", "other"}) {
      OpenSsl("genpkey -algorithm ed25519 -out " + P(std::string(name) + ".pem"));
      OpenSsl("pkey -in " + P(std::string(name) + ".pem") + " -pubout -out " + P(std::string(name) + ".pub"));
    }
    std::ofstream(dir.path / "program", std::ios::binary) << "#!/bin/sh\necho upgraded\n";
    OpenSsl("pkeyutl -sign -rawin -inkey " + P("key.pem") + " -in " + P("program") + " -out " + P("program.sig"));
    OpenSsl("pkeyutl -sign -rawin -inkey " + P("other.pem") + " -in " + P("program") + " -out " + P("foreign.sig"));
    signature = Bytes(dir.path / "program.sig");
    ASSERT_EQ(signature.size(), 64u);
  }
  std::string P(const std::string& name) { return (dir.path / name).string(); }
  SignatureCheck Check(const std::vector<uint8_t>& sig, const std::string& key = "key.pub") {
    return platform::VerifyDetachedSignature(P("program"), sig, P(key));
  }
  // Each test gets a fixture and a folder of its own, so it may change or remove the program
  // without touching the others.
  testsupport::TempDir dir{"signature"};
  std::vector<uint8_t> signature;
};

TEST_F(SignatureCheckTest, GoodBadAndForeignSignatures) {
  EXPECT_EQ(Check(signature), SignatureCheck::Valid);
  EXPECT_EQ(Check(Bytes(dir.path / "foreign.sig")), SignatureCheck::Invalid);
  EXPECT_EQ(Check(signature, "other.pub"), SignatureCheck::Invalid);
  std::vector<uint8_t> flipped = signature;
  // Flips a single bit and keeps the length at 64, so the signature has to fail in the check
  // itself and not for its size.
  flipped[10] ^= 1;
  EXPECT_EQ(Check(flipped), SignatureCheck::Invalid);
  EXPECT_EQ(Check({signature.begin(), signature.end() - 1}), SignatureCheck::Invalid);
  EXPECT_EQ(Check({}), SignatureCheck::Invalid);
  // One byte of the program changed.
  std::ofstream(dir.path / "program", std::ios::binary | std::ios::app) << " ";
  // The signature is the one accepted at the start of the test; only the file has grown by a
  // blank.
  EXPECT_EQ(Check(signature), SignatureCheck::Invalid);
}

TEST_F(SignatureCheckTest, UnusableKeysAndFiles) {
  // A proper public key of another kind: it can be read, but it is not an Ed25519 key.
  OpenSsl("genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out " + P("ec.pem"));
  OpenSsl("pkey -in " + P("ec.pem") + " -pubout -out " + P("ec.pub"));
  std::ofstream(dir.path / "garbage.pub") << "-----BEGIN PUBLIC KEY-----\nnot base64\n-----END PUBLIC KEY-----\n";
  std::ofstream(dir.path / "empty.pub");
  // key.pem is the private half of the right pair, and it is still not accepted where a public key
  // is expected.
  for (const char* key : {"ec.pub", "garbage.pub", "empty.pub", "missing.pub", "key.pem"})
    EXPECT_EQ(Check(signature, key), SignatureCheck::KeyUnusable) << key;
  // With an empty name P() gives the folder itself, so the key path exists but is not a file.
  EXPECT_EQ(Check(signature, ""), SignatureCheck::KeyUnusable);
  fs::remove(dir.path / "program");
  // Key and signature are both good here, so a program that cannot be read has its own result and
  // is not reported as a bad signature.
  EXPECT_EQ(Check(signature), SignatureCheck::FileUnreadable);
}

}  // namespace
