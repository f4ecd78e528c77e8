// The kernel's mount table (/proc/self/mountinfo) as text, with mount points
// written with the table's escapes: the launcher looks up the mount point
// holding its own path. Invariant: the answer is empty or a mount point that
// holds the path ("/", the path itself or one of its parent folders).

#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/files/MountTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string path : {"/", "/media/user/USB Modem/launcher", "/tmp/disk/launcher", "/a"}) {
    const std::string mount = platform::MountPointOf(text, path);
    if (mount.empty() || mount == "/") continue;
    fuzz::Check(path.compare(0, mount.size(), mount) == 0 &&
                    (path.size() == mount.size() || path[mount.size()] == '/'),
                "a mount point that does not hold the path");
  }
  return 0;
}
