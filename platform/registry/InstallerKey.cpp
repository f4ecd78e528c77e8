/*
 * Keeps a small key=value file, reading single values from it and creating it once.
 * ReadInstallerValue loads the file up to the size limit and hands the text to FindInstallerValue,
 * which does all the parsing and checking. WriteInstallerKeyIfMissing produces the two lines that
 * this parser later reads back, and never changes a path that already exists.
 */
#include "platform/registry/InstallerKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files/FileIo.h"

namespace platform {

namespace {

// Folds ASCII letters only, so matching does not depend on the locale and other bytes must be
// equal.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string InstallerKeyPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && *config == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home && *home ? home : "") + "/.config";
  }
  return folder + "/HSDPA/USB Modem.conf";
}

bool InstallerKeyOpens(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool FindInstallerValue(std::string_view text, std::string_view name, size_t bufferSize, std::string& value) {
  if (text.size() > kInstallerKeyMaxFile) return false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The line is consumed before any check, so each continue below moves on; a last line without
    // a newline empties the text and ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#' || trimmed.front() == ';') continue;
    // The split uses the untrimmed line so that the value keeps its spaces: "Path = /opt" matches
    // the name "Path" and yields " /opt".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || !SameName(Trim(line.substr(0, eq)), name)) continue;
    // The first line of the name decides, whether its value is usable or not.
    const std::string_view v = line.substr(eq + 1);
    // One byte is reserved for the terminating zero: with a bufferSize of 260, 259 bytes fit and
    // 260 fail. On this and every other failure `value` keeps its old content.
    if (v.size() + 1 > bufferSize) return false;
    for (const char c : v)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    value.assign(v);
    return true;
  }
  return false;
}

bool ReadInstallerValue(const std::string& path, std::string_view name, size_t bufferSize, std::string& value) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text;
  char buf[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    // Checking after each chunk bounds the memory: the text can pass the limit by at most one
    // buffer before reading stops.
    if (text.size() > kInstallerKeyMaxFile) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok && FindInstallerValue(text, name, bufferSize, value);
}

bool WriteInstallerKeyIfMissing(const std::string& path, const std::string& program, std::string* error) {
  struct stat st {};
  // lstat does not follow links, so even a symbolic link with no target counts as present and is
  // left alone.
  if (::lstat(path.c_str(), &st) == 0) return true;
  const size_t slash = program.rfind('/');
  if (slash == std::string::npos || program.find_first_of("\r\n") != std::string::npos) {
    if (error) *error = "not a program path: " + program;
    return false;
  }
  // "/opt/app/run" gives "/opt/app"; a program directly under the root gives "/", where the plain
  // substring would be empty.
  const std::string folder = slash == 0 ? "/" : program.substr(0, slash);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) {
    if (error) *error = "cannot make the folder of " + path + ": " + ec.message();
    return false;
  }
  return ReplaceFileAtomically(path, "Default=" + program + "\nPath=" + folder + "\n", error);
}

}  // namespace platform
