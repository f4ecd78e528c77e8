#pragma once
// The installer's key ("SOFTWARE\HSDPA\USB Modem" of the system registry)
// as a small file in the user's configuration folder:
// $XDG_CONFIG_HOME/HSDPA/USB Modem.conf (default ~/.config), "key=value"
// lines. "Default" is the key's default value (the dashboard's program
// path), "Path" the install folder. Names are matched without regard to
// case, the first line of a name wins, blank lines and lines starting with
// '#' or ';' are skipped; a value stands as written up to the line's end.
//
// The key "opens" when the file is there and readable. A value is read into
// a buffer of a given size, as the registry reads it: a value that does not
// fit with its terminating zero is a failed read, never a cut one; so is a
// value holding a control character or a zero byte, and any value of a file
// larger than kInstallerKeyMaxFile.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

constexpr size_t kInstallerKeyMaxFile = 64 * 1024;

// The key file's path for the environment in force.
std::string InstallerKeyPath();

// The file is there and can be opened for reading.
bool InstallerKeyOpens(const std::string& path);

// The value `name` of the key file's text, into `value`, when it is present,
// well-formed and fits `bufferSize` bytes with its terminating zero.
bool FindInstallerValue(std::string_view text, std::string_view name, size_t bufferSize, std::string& value);

// The value `name` read from the key file at `path`.
bool ReadInstallerValue(const std::string& path, std::string_view name, size_t bufferSize, std::string& value);

// What the installer writes: "Default=" the dashboard's program path and
// "Path=" its folder, into a new key file at `path` (its folder made when
// missing). A key file already there is left as it is (true). False with
// `error` when the file cannot be written or a value holds a line break.
bool WriteInstallerKeyIfMissing(const std::string& path, const std::string& program, std::string* error);

}  // namespace platform
