/*
 * Finds the mount point that holds a path by scanning the text of a mountinfo table.
 * MountPointOfPath resolves links and loads the table, then passes both to MountPointOf, which
 * takes the fifth field of each line, decodes it and keeps the longest one that contains the path.
 * Nothing is cached, so each call reads the table afresh.
 */
#include "platform/files/MountTable.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// The table writes blanks, tabs, newlines and backslashes as "\ooo".
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
      // The first digit stops at 3 so that the value fits one byte. "\040" gives 0 * 64 + 4 * 8 +
      // 0 = 32, a blank; a backslash without three such digits is copied as it stands.
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

// `mount` is `path` or a parent folder of it.
bool Holds(const std::string& mount, const std::string& path) {
  if (mount.empty() || mount[0] != '/') return false;
  if (mount == "/") return true;
  if (path.compare(0, mount.size(), mount) != 0) return false;
  // The prefix must end at a folder boundary, otherwise /mnt/a would claim /mnt/ab.
  return path.size() == mount.size() || path[mount.size()] == '/';
}

}  // namespace

std::string MountPointOf(std::string_view mountinfo, const std::string& path) {
  std::string best;
  bool found = false;
  while (!mountinfo.empty()) {
    const size_t end = mountinfo.find('\n');
    const std::string_view line = mountinfo.substr(0, end);
    mountinfo = end == std::string_view::npos ? std::string_view() : mountinfo.substr(end + 1);
    // Fields: id, parent id, major:minor, root, mount point, ...
    size_t pos = 0;
    std::string_view field;
    for (int i = 0; i < 5; ++i) {
      while (pos < line.size() && line[pos] == ' ') ++pos;
      const size_t stop = std::min(line.find(' ', pos), line.size());
      field = line.substr(pos, stop - pos);
      pos = stop;
    }
    // A line with fewer than five fields leaves the field empty.
    if (field.empty()) continue;
    const std::string mount = Unescape(field);
    if (!Holds(mount, path)) continue;
    // On equal length the later line wins, because a later mount on the same point covers the
    // earlier one.
    if (!found || mount.size() >= best.size()) {
      best = mount;
      found = true;
    }
  }
  return best;
}

std::string MountPointOfPath(const std::string& path, const std::string& mountinfoPath) {
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return {};
  std::ifstream in(mountinfoPath);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return MountPointOf(ss.str(), resolved);
}

}  // namespace platform
