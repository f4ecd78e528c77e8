#pragma once
// The operating system's name and version as the About and
// device-information windows show them, from /etc/os-release (in place of
// the registry's Windows version values): NAME for the product name,
// VERSION (optional) for the service-pack line, VERSION_ID for the version
// number.

#include <map>
#include <string>
#include <string_view>

namespace platform {

// The assignments of an os-release file: KEY=value lines, the value bare or
// in double or single quotes; within double quotes and in bare values a
// backslash takes the next character as it stands. Comments, blank lines
// and lines that are no assignment are skipped.
std::map<std::string, std::string> ParseOsRelease(std::string_view text);

// The OS text: NAME, "\n", VERSION (empty when missing), "\n", then
// "OS Version:" and VERSION_ID, each value cut to 49 characters. Without
// NAME the text is empty; without VERSION_ID it ends after the second line
// end.
std::string OsVersionText(const std::map<std::string, std::string>& values);

// The OS text of this machine (/etc/os-release, else /usr/lib/os-release);
// empty when neither can be read.
std::string ReadOsVersionText(const std::string& root = "");

}  // namespace platform
