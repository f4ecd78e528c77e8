#pragma once
// Where the dashboard's files live.
//
// The program's folder (g_strAppDir) holds every file the program writes:
// the settings, the stores, the logs and pic/. Files it only reads (the
// language packs in lang/, the theme in skin/, the tunes in wav/ and
// Installation.ini) are looked for in the program's folder first and then in
// the data folder of the installation. Three layouts:
//
//   DASHBOARD_APP_DIR set   that folder (tests and the run scripts);
//   a folder of its own     the program file's folder, when the language packs
//                           lie beside the program and the folder can be
//                           written (a build tree, a copied folder): every
//                           file beside the program, as on Windows;
//   installed               the user's folders, as a Windows program uses the
//                           user's application-data folder:
//                           $XDG_DATA_HOME/orvo-talvex-nimb (default
//                           ~/.local/share/...) for the data files and
//                           $XDG_CONFIG_HOME/orvo-talvex-nimb (default
//                           ~/.config/...) for HSDPA.ini; the read-only files
//                           come from ../share/orvo-talvex-nimb beside the
//                           program's bin/ folder, so a relocated install
//                           finds them too.

#include <string>
#include <string_view>

// The name of the program's own folders under the user's and the
// installation's folders.
inline constexpr const char* kProgramFolderName = "orvo-talvex-nimb";

enum class AppFolderLayout { Override, OwnFolder, Installed };

// The layout for a program file in `programFolder` and the environment in force.
AppFolderLayout AppFolderLayoutFor(const std::string& programFolder);

// The program's folder for that layout (absolute, no trailing '/').
std::string AppDirectoryFor(const std::string& programFolder);
// The folder of the read-only files: `programFolder` when the language packs
// lie beside it, else <programFolder>/../share/orvo-talvex-nimb.
std::string ProgramDataDirectoryFor(const std::string& programFolder);

// The same for the running program (platform::ProgramFolder()); its
// DefaultAppDirectory() is declared in Settings.h.
std::string ProgramDataDirectory();

// The folder of HSDPA.ini: the user's configuration folder when the program's
// folder is the user's data folder, else the program's folder itself.
std::string SettingsFolderFor(const std::string& appDir);

// A read-only file or folder named relative to the program's folder ('\' or
// '/' between names): the one in g_strAppDir when it is there, else the one
// in the data folder when that is there, else the name in g_strAppDir (so a
// message names the place the program looked first). Absolute names stay.
std::string ProgramFilePath(std::string_view relative);
// The same lookup in the folders given.
std::string ProgramFilePathIn(std::string_view relative, const std::string& appDir, const std::string& dataDir);

// Makes the program's folder and the settings folder when they are missing
// (private to the user). False with `error` when one cannot be made.
bool PrepareAppFolders(const std::string& appDir, std::string* error);

// The user's XDG folders ($XDG_DATA_HOME or ~/.local/share, $XDG_CONFIG_HOME
// or ~/.config); a relative value in the variable is ignored, as the XDG rules say.
std::string UserDataHome();
std::string UserConfigHome();
