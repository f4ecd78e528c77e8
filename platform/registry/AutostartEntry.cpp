/*
 * Turns a program path into a desktop entry file and manages that file on disk. The constructor
 * fixes the target path once, and Exists, Write and Delete all work on it; an empty folder leaves
 * the path empty, which each of them handles before touching the disk. Write builds the complete
 * text first, so a name or program that cannot be held fails before any folder or file is made.
 */
#include "platform/registry/AutostartEntry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

bool HasControl(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// Every missing folder of `path`, one level after the other.
int MakeFolders(const std::string& path) {
  if (path.empty()) return ENOENT;
  // Starting at 1 keeps the leading slash from yielding an empty part: "/a/b" makes "/a" at i = 2
  // and "/a/b" at i = 4.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  // EEXIST is also what mkdir gives for a plain file of that name, so only this check proves that
  // the result is a folder.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

std::string AutostartFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::string(config) + "/autostart";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/autostart";
  return {};
}

std::string QuoteExecArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // The Exec key is a string value: its backslashes are escaped once more,
  // and a percent sign would start a field code.
  std::string value;
  // The two escaping passes add up: '$' in the argument ends as two backslashes and '$', and a
  // single backslash ends as four.
  for (char c : quoted) {
    if (c == '\\') value += "\\\\";
    else if (c == '%') value += "%%";
    else value += c;
  }
  return value;
}

std::string AutostartEntryText(const std::string& name, const std::string& program) {
  if (name.empty() || program.empty() || HasControl(name) || HasControl(program)) return {};
  std::string escapedName;
  for (char c : name) {
    if (c == '\\') escapedName += "\\\\";
    else escapedName += c;
  }
  return "[Desktop Entry]\nType=Application\nName=" + escapedName + "\nExec=" + QuoteExecArgument(program) +
         "\nX-GNOME-Autostart-enabled=true\n";
}

AutostartEntry::AutostartEntry(std::string name, std::string folder) : name_(std::move(name)), folder_(std::move(folder)) {
  std::string file = name_;
  for (char& c : file)
    if (c == '/') c = '_';
  if (file.empty() || file == "." || file == "..") file = "_" + file;
  path_ = folder_.empty() ? std::string() : folder_ + "/" + file + ".desktop";
}

bool AutostartEntry::Exists() const {
  return !path_.empty() && access(path_.c_str(), R_OK) == 0;
}

int AutostartEntry::Write(const std::string& program) const {
  const std::string text = AutostartEntryText(name_, program);
  if (text.empty() || path_.empty()) return EINVAL;
  if (int e = MakeFolders(folder_)) return e;
  // The temporary file sits beside the target because rename cannot cross file systems.
  std::string temp = path_ + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return errno;
  int e = WriteAll(fd, text);
  if (e == 0 && fchmod(fd, 0644) != 0) e = errno;
  // The data is flushed before the rename, so that a crash should not leave the final name on an
  // incomplete file.
  if (e == 0 && fsync(fd) != 0) e = errno;
  // The descriptor is closed on every path, but a close error counts only when no earlier step
  // failed, so the first errno is returned.
  if (close(fd) != 0 && e == 0) e = errno;
  if (e == 0 && rename(temp.c_str(), path_.c_str()) != 0) e = errno;
  if (e != 0) unlink(temp.c_str());
  return e;
}

int AutostartEntry::Delete() const {
  if (path_.empty()) return ENOENT;
  if (unlink(path_.c_str()) == 0 || errno == ENOENT) return 0;
  return errno;
}

}  // namespace platform
