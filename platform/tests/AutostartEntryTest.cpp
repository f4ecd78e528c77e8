// The autostart entries: the Exec line's quoting (a table of folder names
// that would change a command if left bare), writing, reading back and
// deleting an entry, and the errors of a folder that cannot be written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry/AutostartEntry.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The expected values carry two layers of escaping, because a desktop entry first unescapes the
// value as a string and then as a quoted argument. A dollar sign is therefore written with two
// backslashes before it: the first pass leaves one, the second leaves the bare sign. A single
// backslash becomes four for the same reason. Percent signs are doubled, since a lone one would
// begin a field code such as %f.
TEST(AutostartEntry, ExecArgumentQuoting) {
  struct Case {
    const char* path;
    const char* exec;
  };
  const Case cases[] = {
      {"/opt/dash/bin/prog", R"("/opt/dash/bin/prog")"},
      {"/home/a b/prog", R"("/home/a b/prog")"},
      {"/x/$(touch y)/prog", R"("/x/\\$(touch y)/prog")"},
      {"/x/`id`/prog", R"("/x/\\`id\\`/prog")"},
      {"/x/a\"; rm -rf ~; \"/prog", R"("/x/a\\"; rm -rf ~; \\"/prog")"},
      {"/x/back\\slash/prog", R"("/x/back\\\\slash/prog")"},
      {"/x/100%/%f", R"("/x/100%%/%%f")"},
      {"/x/it's/prog", R"("/x/it's/prog")"},
  };
  // The path is printed on failure to tell which row broke.
  for (const Case& c : cases) EXPECT_EQ(platform::QuoteExecArgument(c.path), c.exec) << c.path;
}

TEST(AutostartEntry, WrittenReadBackAndDeleted) {
  testsupport::TempDir dir("autostart");
  // Two levels are missing here, so Write has to create the parent as well.
  const fs::path folder = dir.path / "config/autostart";  // made on the first write
  platform::AutostartEntry entry("Orvo Talvex", folder.string());
  EXPECT_FALSE(entry.Exists());
  EXPECT_EQ(entry.Delete(), 0);  // nothing to delete is no failure
  ASSERT_EQ(entry.Write("/opt/a b/prog"), 0);
  EXPECT_TRUE(entry.Exists());
  EXPECT_EQ(entry.Path(), (folder / "Orvo Talvex.desktop").string());
  // Compared as a whole, so an added, lost or reordered line fails the test.
  EXPECT_EQ(ReadAll(entry.Path()),
            "[Desktop Entry]\nType=Application\nName=Orvo Talvex\nExec=\"/opt/a b/prog\"\n"
            "X-GNOME-Autostart-enabled=true\n");
  // Together these are mode 0644: the owner may write, the others may only read, and nobody may
  // execute.
  EXPECT_EQ(fs::status(entry.Path()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  ASSERT_EQ(entry.Delete(), 0);
  EXPECT_FALSE(entry.Exists());
  // Nothing but the entry was ever left in the folder.
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST(AutostartEntry, NamesStayInTheFolderAndLineBreaksAreRefused) {
  testsupport::TempDir dir("autostart");
  platform::AutostartEntry climber("../../evil", dir.path.string());
  // The parent must be the folder itself, so the "../" parts may not lead out of it.
  EXPECT_EQ(fs::path(climber.Path()).parent_path(), dir.path);
  // The result is an underscore, the two dots of the name and then ".desktop", which makes three
  // dots in a row.
  EXPECT_EQ(platform::AutostartEntry("..", dir.path.string()).Path(), (dir.path / "_...desktop").string());
  platform::AutostartEntry entry("Plugwatch", dir.path.string());
  // Left in, the line break would give the entry a second Exec line; the next check tries the same
  // through the name.
  EXPECT_EQ(entry.Write("/opt/x\nExec=/bin/evil"), EINVAL);
  EXPECT_EQ(platform::AutostartEntry("a\nExec=b", dir.path.string()).Write("/opt/p"), EINVAL);
  EXPECT_FALSE(entry.Exists());
  // A refused write leaves no file at all, not even a partial one.
  EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(AutostartEntry, UnwritableFolderGivesItsErrorAndChangesNothing) {
  // Permission bits do not hold root back, so EACCES would not come.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  testsupport::TempDir dir("autostart");
  platform::AutostartEntry entry("Plugwatch", dir.path.string());
  ASSERT_EQ(entry.Write("/opt/old"), 0);
  const std::string before = ReadAll(entry.Path());
  // 0500 still allows listing and entering the folder, but not creating, renaming or removing
  // files in it.
  ASSERT_EQ(chmod(dir.path.c_str(), 0500), 0);
  EXPECT_EQ(entry.Write("/opt/new"), EACCES);
  EXPECT_EQ(entry.Delete(), EACCES);
  chmod(dir.path.c_str(), 0700);
  // Equal content shows that the failed Write did not truncate the old entry on its way to the
  // error.
  EXPECT_EQ(ReadAll(entry.Path()), before);
}

TEST(AutostartEntry, FileWhereTheFolderShouldBe) {
  testsupport::TempDir dir("autostart");
  std::ofstream(dir.path / "file") << "x";
  // The first case has a file as the folder itself, the second has it as the folder's parent; both
  // must give ENOTDIR.
  EXPECT_EQ(platform::AutostartEntry("P", (dir.path / "file").string()).Write("/opt/p"), ENOTDIR);
  EXPECT_EQ(platform::AutostartEntry("P", (dir.path / "file/sub").string()).Write("/opt/p"), ENOTDIR);
  EXPECT_EQ(ReadAll(dir.path / "file"), "x");
}

}  // namespace
