// The installation file: its keys, the defaults of a missing file or key,
// and values that must not be taken as they stand (a readable password, a
// server with a path or a bad port).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/settings/Installation.h"
#include "core/settings/Settings.h"
#include "platform/crypto/PasswordHash.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Each call overwrites the same Installation.ini, so a case sees only its own body. The temporary
// stream closes at the end of its statement, which puts the text on disk before the reader opens
// the file.
InstallationSettings Read(const testsupport::TempDir& dir, const std::string& body) {
  std::ofstream(dir.path / "Installation.ini") << "[Installation]\n" << body;
  return ReadInstallationFile((dir.path / "Installation.ini").string(), dir.path.string());
}

TEST(Installation, ShippedFileHoldsTheDefaultPasswordHashed) {
  const fs::path shipped = fs::path(DASH_SOURCE_DIR) / "core/settings/Installation.ini";
  const InstallationSettings s = ReadInstallationFile(shipped.string(), "/opt/dash");
  EXPECT_TRUE(platform::IsPasswordHash(s.defaultPassword));
  EXPECT_TRUE(CheckPassword(u"7403", platform::Utf8ToWide(s.defaultPassword)));
  EXPECT_FALSE(CheckPassword(u"7404", platform::Utf8ToWide(s.defaultPassword)));
  // The folder passed as second argument is what the key path is built on, so the result does not
  // depend on where the test runs.
  EXPECT_EQ(s.upgradeKeyPath, "/opt/dash/upgrade-key.pem");
  EXPECT_EQ(s.upgradePort, 80);
}

TEST(Installation, MissingFileAndReadablePasswordGiveTheDefault) {
  testsupport::TempDir dir("install");
  const InstallationSettings missing =
      ReadInstallationFile((dir.path / "none.ini").string(), dir.path.string());
  EXPECT_TRUE(CheckPassword(u"7403", platform::Utf8ToWide(missing.defaultPassword)));
  EXPECT_TRUE(missing.upgradeHost.empty());
  EXPECT_TRUE(missing.upgradeKeyPath.empty());
  // A readable value is dropped, not hashed and used: the default still opens and 1111 does not.
  const InstallationSettings plain = Read(dir, "DefaultPassword=1111\n");
  EXPECT_TRUE(CheckPassword(u"7403", platform::Utf8ToWide(plain.defaultPassword)));
  EXPECT_FALSE(CheckPassword(u"1111", platform::Utf8ToWide(plain.defaultPassword)));
  // A value already in hashed form must come back character for character.
  const std::string other = platform::HashPassword("2468");
  EXPECT_EQ(Read(dir, "DefaultPassword=" + other + "\n").defaultPassword, other);
}

TEST(Installation, UpgradeServerForms) {
  testsupport::TempDir dir("install");
  struct Case {
    const char* value;
    const char* host;
    uint16_t port;
  };
  // Ports run from 1 to 65535. A refused value empties the host and leaves port 80, so 80x is not
  // read as 80; the empty host marks the refusal.
  const Case cases[] = {
      {"upgrade.example", "upgrade.example", 80},
      {"127.0.0.1:8080", "127.0.0.1", 8080},
      {"h:65535", "h", 65535},
      {"h:0", "", 80},
      {"h:65536", "", 80},
      {"h:", "", 80},
      {"h:80x", "", 80},
      {"h/path", "", 80},
      {"user@h", "", 80},
      {"", "", 80},
  };
  for (const Case& c : cases) {
    const InstallationSettings s = Read(dir, std::string("UpgradeServer=") + c.value + "\n");
    EXPECT_EQ(s.upgradeHost, c.host) << c.value;
    EXPECT_EQ(s.upgradePort, c.port) << c.value;
  }
  // An absolute key path is kept and not joined to the folder.
  EXPECT_EQ(Read(dir, "UpgradeKey=/etc/k.pem\n").upgradeKeyPath, "/etc/k.pem");
}

}  // namespace
