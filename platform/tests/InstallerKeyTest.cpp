// The installer's key file, the mount table and the named mutex: the small
// layers the set-up helpers read the machine through.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/files/MountTable.h"
#include "platform/registry/InstallerKey.h"
#include "platform/win32/NamedMutex.h"
#include "tests/support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
struct TempDir {
  fs::path path;
  TempDir() {
    path = testsupport::MakeTempDir("setup-layers");
  }
  ~TempDir() { fs::remove_all(path); }
};
}  // namespace

TEST(InstallerKey, ValuesAsTheRegistryWouldReadThem) {
  const std::string v255(255, 'a');
  const std::string v256(256, 'a');
  struct Case {
    std::string text, name;
    bool found;
    std::string value;
  } cases[] = {
      {"Default=/opt/orvo/orvo-talvex-nimb\nPath=/opt/orvo\n", "Path", true, "/opt/orvo"},
      {"Default=/opt/orvo/orvo-talvex-nimb\nPath=/opt/orvo\n", "Default", true, "/opt/orvo/orvo-talvex-nimb"},
      {"default=/a b/c\r\n", "Default", true, "/a b/c"},          // any case, CRLF lines
      {"  PATH = /x\n", "Path", true, " /x"},                     // the value stands as written
      {"# Path=/commented\n;Path=/too\nPath=/real", "Path", true, "/real"},
      {"Path=/first\nPath=/second\n", "Path", true, "/first"},
      {"Path=\n", "Path", true, ""},
      {"Default=/a\n", "Path", false, ""},                        // no such value
      {"Path\n/no/equals\n", "Path", false, ""},
      {"Path=" + v255 + "\n", "Path", true, v255},                // 255 bytes and the zero fit
      {"Path=" + v256 + "\n", "Path", false, ""},                 // too long: failed, never cut
      {"Path=" + v256 + "\nPath=/short\n", "Path", false, ""},    // the first line decides
      {std::string("Path=/a\0b\n", 10), "Path", false, ""},       // a zero byte inside
      {"Path=/a\tb\n", "Path", false, ""},
      {"", "Path", false, ""},
      {"\xff\xfe\x00garbage=\x01\x02", "Path", false, ""},
  };
  for (const auto& c : cases) {
    std::string value = "untouched";
    EXPECT_EQ(FindInstallerValue(c.text, c.name, 256, value), c.found) << c.text;
    if (c.found) EXPECT_EQ(value, c.value) << c.text;
    else EXPECT_EQ(value, "untouched") << c.text;
  }
}

TEST(InstallerKey, FileInTheConfigFolder) {
  TempDir dir;
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
  EXPECT_EQ(InstallerKeyPath(), (dir.path / "HSDPA/USB Modem.conf").string());
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the base directory rules say
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(InstallerKeyPath(), "/home/someone/.config/HSDPA/USB Modem.conf");
  if (oldConfig) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");

  const fs::path key = dir.path / "key.conf";
  std::string value;
  EXPECT_FALSE(InstallerKeyOpens(key.string()));
  EXPECT_FALSE(ReadInstallerValue(key.string(), "Path", 256, value));
  std::ofstream(key) << "Path=/opt/orvo\n";
  EXPECT_TRUE(InstallerKeyOpens(key.string()));
  EXPECT_TRUE(ReadInstallerValue(key.string(), "Path", 256, value));
  EXPECT_EQ(value, "/opt/orvo");
  // A folder in its place opens but gives no value; an oversized file gives none.
  EXPECT_FALSE(ReadInstallerValue(dir.path.string(), "Path", 256, value));
  std::ofstream(key) << "Path=/opt/orvo\n" << std::string(kInstallerKeyMaxFile, '#') << "\n";
  EXPECT_FALSE(ReadInstallerValue(key.string(), "Path", 256, value));
}

TEST(InstallerKey, FirstStartWritesTheKeyTheSwitcherReads) {
  TempDir dir;
  const fs::path key = dir.path / "config/HSDPA/USB Modem.conf";
  std::string error, value;
  ASSERT_TRUE(WriteInstallerKeyIfMissing(key.string(), "/usr/bin/orvo-talvex-nimb", &error)) << error;
  EXPECT_TRUE(ReadInstallerValue(key.string(), "Default", 256, value));
  EXPECT_EQ(value, "/usr/bin/orvo-talvex-nimb");
  EXPECT_TRUE(ReadInstallerValue(key.string(), "Path", 256, value));
  EXPECT_EQ(value, "/usr/bin");
  // A key already there (the user's or another install's) is left alone.
  std::ofstream(key) << "Path=/opt/orvo\n";
  EXPECT_TRUE(WriteInstallerKeyIfMissing(key.string(), "/usr/bin/orvo-talvex-nimb", &error));
  EXPECT_TRUE(ReadInstallerValue(key.string(), "Path", 256, value));
  EXPECT_EQ(value, "/opt/orvo");
  // A path that would break the file's lines is refused.
  EXPECT_FALSE(WriteInstallerKeyIfMissing((dir.path / "other.conf").string(), "/x\nPath=/evil/orvo", &error));
  EXPECT_FALSE(fs::exists(dir.path / "other.conf"));
}

TEST(MountTable, LongestMountPointHoldingThePath) {
  const std::string table =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 0:35 / /tmp rw shared:2 - tmpfs tmpfs rw\n"
      "41 22 11:0 / /media/user/USB\\040Modem rw - iso9660 /dev/sr0 ro\n"
      "42 22 0:36 / /tmpfoo rw - tmpfs tmpfs rw\n"
      "garbage line\n"
      "\n"
      "43 40 0:37 / /tmp rw - tmpfs tmpfs rw\n";  // mounted over /tmp: the same answer
  struct Case {
    const char* path;
    const char* mount;
  } cases[] = {
      {"/media/user/USB Modem/launcher", "/media/user/USB Modem"},
      {"/media/user/USB Modem", "/media/user/USB Modem"},
      {"/tmp/disk/launcher", "/tmp"},
      {"/tmpfoo/x", "/tmpfoo"},
      {"/tmpf/x", "/"},  // "/tmp" is not a parent of "/tmpf"
      {"/usr/bin/x", "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(MountPointOf(table, c.path), c.mount) << c.path;
  EXPECT_EQ(MountPointOf("", "/x"), "");
  EXPECT_EQ(MountPointOf("1 2 3 4\n\\\\\\ 5 6 \\0\n", "/x"), "");
  // This machine: the root folder is always a mount point of its own.
  EXPECT_EQ(MountPointOfPath("/"), "/");
  EXPECT_EQ(MountPointOfPath("/no/such/path"), "");
}

TEST(NamedMutex, OneHolderAtATime) {
  TempDir dir;
  auto first = std::make_unique<NamedMutex>();
  NamedMutex second;
  EXPECT_TRUE(first->Create("HSDPAswitch", dir.path.string()));
  EXPECT_FALSE(second.Create("HSDPAswitch", dir.path.string()));
  {
    NamedMutex other;
    EXPECT_TRUE(other.Create("Other", dir.path.string()));
  }
  // A link planted at the name is not followed.
  fs::create_symlink(dir.path / "target", dir.path / "Planted");
  EXPECT_FALSE(second.Create("Planted", dir.path.string()));
  EXPECT_FALSE(fs::exists(dir.path / "target"));
  first.reset();
  EXPECT_TRUE(second.Create("HSDPAswitch", dir.path.string()));
}
