// Where the dashboard's files live for each layout: a build tree or copied
// folder keeps everything beside the program; an installed program writes
// only in the user's folders and reads its packs, theme and tunes from the
// installation's share folder, found from the program's own place.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/settings/ProgramFolders.h"
#include "core/settings/Settings.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object (unset: nullopt).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A machine in a scratch folder: an installed tree under usr/, a build
// tree under build/bin, and a home.
struct Machine {
  testsupport::TempDir root{"program-folders"};
  fs::path usrBin = root.path / "usr/bin";
  fs::path share = root.path / "usr/share/orvo-talvex-nimb";
  fs::path buildBin = root.path / "build/bin";
  fs::path home = root.path / "home";
  ScopedEnv app{"DASHBOARD_APP_DIR", std::nullopt};
  ScopedEnv homeEnv{"HOME", home.string()};
  ScopedEnv data{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").string()};

  Machine() {
    for (const fs::path& p : {usrBin, share / "lang", share / "skin", buildBin / "lang", home})
      fs::create_directories(p);
  }
  ~Machine() { g_strAppDir.clear(); }
};

TEST(ProgramFolders, EachLayoutWritesAndReadsWhereItShould) {
  Machine m;
  // Installed: the user's folders for what it writes, share/ for what it reads.
  EXPECT_EQ(AppFolderLayoutFor(m.usrBin.string()), AppFolderLayout::Installed);
  EXPECT_EQ(AppDirectoryFor(m.usrBin.string()), (m.home / "data/orvo-talvex-nimb").string());
  EXPECT_EQ(ProgramDataDirectoryFor(m.usrBin.string()), m.share.string());
  EXPECT_EQ(SettingsFolderFor(AppDirectoryFor(m.usrBin.string())), (m.home / "config/orvo-talvex-nimb").string());

  // A build tree: every file beside the program.
  EXPECT_EQ(AppFolderLayoutFor(m.buildBin.string()), AppFolderLayout::OwnFolder);
  EXPECT_EQ(AppDirectoryFor(m.buildBin.string()), m.buildBin.string());
  EXPECT_EQ(ProgramDataDirectoryFor(m.buildBin.string()), m.buildBin.string());
  EXPECT_EQ(SettingsFolderFor(m.buildBin.string()), m.buildBin.string());

  // The override wins over both, made absolute.
  {
    ScopedEnv app("DASHBOARD_APP_DIR", "relative/run/");
    EXPECT_EQ(AppFolderLayoutFor(m.usrBin.string()), AppFolderLayout::Override);
    EXPECT_EQ(AppDirectoryFor(m.usrBin.string()), (fs::current_path() / "relative/run").string());
    EXPECT_EQ(SettingsFolderFor(AppDirectoryFor(m.usrBin.string())), (fs::current_path() / "relative/run").string());
  }
  // XDG folders given as relative names are not used (the XDG rules).
  {
    ScopedEnv data("XDG_DATA_HOME", "data");
    ScopedEnv config("XDG_CONFIG_HOME", "");
    EXPECT_EQ(AppDirectoryFor(m.usrBin.string()), (m.home / ".local/share/orvo-talvex-nimb").string());
    EXPECT_EQ(UserConfigHome(), (m.home / ".config").string());
  }
}

TEST(ProgramFolders, ReadOnlyFilesComeFromTheProgramsFolderThenTheInstallation) {
  Machine m;
  const std::string app = AppDirectoryFor(m.usrBin.string());
  fs::create_directories(app + "/skin");
  std::ofstream(m.share / "skin/default.ini") << "[Theme]\n";
  std::ofstream(m.share / "skin/own.ini") << "[Theme]\n";
  std::ofstream(app + "/skin/own.ini") << "[Theme]\n";
  const std::string share = m.share.string();
  struct Case {
    const char* name;
    std::string found;
  } cases[] = {
      {"skin\\default.ini", share + "/skin/default.ini"},  // the pack's form, from the installation
      {"skin\\own.ini", app + "/skin/own.ini"},            // a copy in the user's folder comes first
      {"./lang", share + "/lang"},                         // a folder
      {"wav/missing.mid", app + "/wav/missing.mid"},       // neither: named where it was looked for first
      {"/etc/hostname", "/etc/hostname"},                  // absolute names stay
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramFilePathIn(c.name, app, share), c.found) << c.name;
}

TEST(ProgramFolders, TheInstalledProgramsFolderIsFoundFromItsBinFolder) {
  Machine m;
  // The share folder of a relocated tree (a package unpacked elsewhere).
  const fs::path moved = m.root.path / "scratch-root/usr";
  fs::create_directories(moved / "bin");
  fs::create_directories(moved / "share/orvo-talvex-nimb/lang");
  EXPECT_EQ(ProgramDataDirectoryFor((moved / "bin").string()), (moved / "share/orvo-talvex-nimb").string());
  EXPECT_EQ(ProgramDataDirectoryFor((moved / "bin/").string() + "../bin"), (moved / "share/orvo-talvex-nimb").string());
}

TEST(ProgramFolders, PrepareMakesPrivateFolders) {
  Machine m;
  const std::string app = AppDirectoryFor(m.usrBin.string());
  std::string error;
  ASSERT_TRUE(PrepareAppFolders(app, &error)) << error;
  for (const fs::path& p : {fs::path(app), fs::path(SettingsFolderFor(app))}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  // A file in the way is a clear error, not a silent success.
  std::ofstream(m.root.path / "blocked") << "x";
  EXPECT_FALSE(PrepareAppFolders((m.root.path / "blocked").string(), &error));
  EXPECT_NE(error.find("blocked"), std::string::npos) << error;
}

}  // namespace
