#pragma once
// Which mounted file system holds a path, from the kernel's mount table
// (/proc/self/mountinfo): the stand-in for a path's drive.

#include <string>
#include <string_view>

namespace platform {

// The mount point of the file system that holds `path` (an absolute path
// without "." or ".." parts, links already resolved), given the text of a
// mountinfo file: the longest mount point that is `path` or one of its
// parent folders; of equal ones the last mounted. Escapes in the table
// ("\040" for a blank) are decoded. Empty when no line fits.
std::string MountPointOf(std::string_view mountinfo, const std::string& path);

// The same for a path on this machine: links resolved, the table read from
// `mountinfoPath`. Empty when either cannot be read.
std::string MountPointOfPath(const std::string& path, const std::string& mountinfoPath = "/proc/self/mountinfo");

}  // namespace platform
