/*
 * Works out which folders the program writes to and reads from, using the environment, the program
 * file's folder and what exists on disk. The layout is chosen first, the program's folder follows
 * from it, and the settings folder follows from the program's folder. Nothing is cached, so each
 * call looks at the environment and the disk again. Only PrepareAppFolders creates anything.
 */
#include "core/settings/ProgramFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/settings/Settings.h"
#include "platform/files/FileIo.h"

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path) {
  // The error code overload makes a missing or unreachable path count as no folder instead of
  // throwing.
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Only a relative name is normalised, and by its text alone, without following links:
// "run/../app/" under /home/u becomes "/home/u/app". The size test keeps "/" whole.
std::string Absolute(std::string d) {
  if (d[0] != '/') {
    std::error_code ec;
    const fs::path abs = fs::absolute(d, ec);
    if (!ec) d = abs.lexically_normal().string();
  }
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
  return "/";
}

std::string XdgFolder(const char* variable, const char* fallback) {
  if (const char* v = std::getenv(variable); v && *v == '/') return Absolute(v);
  return platform::JoinPath(HomeFolder(), fallback);
}

bool MakeFolder(const std::string& path, std::string* error) {
  std::error_code ec;
  if (IsFolder(path)) return true;
  const fs::path p(path);
  if (!p.parent_path().empty() && !IsFolder(p.parent_path().string())) {
    // Parents get the default rights, only the last folder 0700. A failure here is not reported by
    // itself, because the mkdir below then fails too and supplies the reason.
    fs::create_directories(p.parent_path(), ec);
  }
  if (::mkdir(path.c_str(), 0700) != 0) {
    // Saved at once, since the folder test may change errno.
    const int err = errno;
    if (err == EEXIST && IsFolder(path)) return true;  // made meanwhile
    if (error) *error = "cannot make the folder " + path + ": " + std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace

std::string UserDataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }
std::string UserConfigHome() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

AppFolderLayout AppFolderLayoutFor(const std::string& programFolder) {
  if (const char* dir = std::getenv("DASHBOARD_APP_DIR"); dir && *dir) return AppFolderLayout::Override;
  // Root may write anywhere: the test is on the layout, then on the rights.
  if (IsFolder(platform::JoinPath(programFolder, "lang")) && ::access(programFolder.c_str(), W_OK) == 0) {
    return AppFolderLayout::OwnFolder;
  }
  return AppFolderLayout::Installed;
}

std::string AppDirectoryFor(const std::string& programFolder) {
  switch (AppFolderLayoutFor(programFolder)) {
    case AppFolderLayout::Override:
      // Made absolute: start-up changes into this folder, after which a
      // relative name would point somewhere below it.
      return Absolute(std::getenv("DASHBOARD_APP_DIR"));
    case AppFolderLayout::OwnFolder: return programFolder;
    case AppFolderLayout::Installed: break;
  }
  return platform::JoinPath(UserDataHome(), kProgramFolderName);
}

std::string ProgramDataDirectoryFor(const std::string& programFolder) {
  // Unlike the layout test, this does not ask for write access: a read-only folder with lang/
  // still supplies the data files while the program writes to the user's folder.
  if (IsFolder(platform::JoinPath(programFolder, "lang"))) return programFolder;
  const fs::path share = fs::path(programFolder).parent_path() / "share" / kProgramFolderName;
  return share.lexically_normal().string();
}

std::string DefaultAppDirectory() { return AppDirectoryFor(platform::ProgramFolder()); }
std::string ProgramDataDirectory() { return ProgramDataDirectoryFor(platform::ProgramFolder()); }

std::string SettingsFolderFor(const std::string& appDir) {
  // Compares spelling, not the folders themselves, so `appDir` has to be written as
  // AppDirectoryFor builds it.
  if (appDir == platform::JoinPath(UserDataHome(), kProgramFolderName)) {
    return platform::JoinPath(UserConfigHome(), kProgramFolderName);
  }
  return appDir;
}

std::string ProgramFilePathIn(std::string_view relative, const std::string& appDir, const std::string& dataDir) {
  std::string name(relative);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (!name.empty() && name[0] == '/') return name;
  if (name.rfind("./", 0) == 0) name.erase(0, 2);
  // An empty name, also what "./" leaves, means the folder itself.
  const std::string own = name.empty() ? appDir : platform::JoinPath(appDir, name);
  std::error_code ec;
  if (fs::exists(own, ec)) return own;
  const std::string shared = name.empty() ? dataDir : platform::JoinPath(dataDir, name);
  if (fs::exists(shared, ec)) return shared;
  return own;
}

std::string ProgramFilePath(std::string_view relative) {
  return ProgramFilePathIn(relative, g_strAppDir.empty() ? DefaultAppDirectory() : g_strAppDir, ProgramDataDirectory());
}

bool PrepareAppFolders(const std::string& appDir, std::string* error) {
  // Where both are the same folder, the second call finds it made and succeeds.
  return MakeFolder(appDir, error) && MakeFolder(SettingsFolderFor(appDir), error);
}
