/*
 * Keeps key and secret pairs in one text file that is read whole and rewritten whole. Get, Set and
 * Remove each load a fresh map through Read, and the two that change it pass the full map to
 * Write, which swaps in a new file. Nothing is cached between calls. A failed read ends Set or
 * Remove before Write, so a store that cannot be read is not replaced by a nearly empty one.
 */
#include "terminal/settings/CredentialStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/files/FileIo.h"

namespace terminal {

namespace {

// Keys and secrets are stored as hexadecimal, one "key secret" pair a line,
// so any byte is safe in either.
std::string Hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Unsigned, so bytes from 0x80 up don't index `digits` negatively; 'A' (0x41) becomes "41".
  for (unsigned char c : s) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

bool Unhex(const std::string& s, std::string& out) {
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    auto v = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    const int hi = v(s[i]), lo = v(s[i + 1]);
    // On failure `out` may already hold the bytes decoded before the bad digit.
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

FileCredentialStore::FileCredentialStore(std::string path) : path_(std::move(path)) {}

std::string FileCredentialStore::DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string base = xdg && *xdg ? xdg : std::string(home ? home : ".") + "/.config";
  return base + "/serivue/credentials";
}

bool FileCredentialStore::Read(std::map<std::string, std::string>& out) const {
  out.clear();
  std::vector<uint8_t> bytes;
  const auto status = platform::ReadFileBytes(path_, bytes);
  // No file yet counts as an empty store, which lets the first Set create it.
  if (status == platform::ReadStatus::Missing) return true;
  if (status != platform::ReadStatus::Ok) return false;
  std::string text(bytes.begin(), bytes.end());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const size_t space = line.find(' ');
    std::string key, secret;
    // A malformed line is skipped without failing the read, so the next Write leaves it out. An
    // empty secret is valid: nothing follows the space.
    if (space == std::string::npos || !Unhex(line.substr(0, space), key) ||
        !Unhex(line.substr(space + 1), secret)) {
      continue;
    }
    out[key] = secret;
  }
  return true;
}

bool FileCredentialStore::Write(const std::map<std::string, std::string>& entries) const {
  // The mkdir result is ignored because the folder may exist already; if it is truly absent, the
  // open below fails. Only the last path level is created.
  const std::string folder = Folder(path_);
  ::mkdir(folder.c_str(), 0700);
  std::string text;
  for (const auto& [k, v] : entries) text += Hex(k) + " " + Hex(v) + "\n";
  // Written to a temporary file created 0600, then renamed over the store.
  const std::string temp = path_ + ".tmp";
  ::unlink(temp.c_str());
  // O_EXCL refuses a file that reappeared after the unlink, so the 0600 mode applies to a new
  // file.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  // A write may take only part of the text, so the loop continues from `done`.
  while (ok && done < text.size()) {
    const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
    ok = w > 0;
    if (ok) done += static_cast<size_t>(w);
  }
  // The data is flushed before the rename, so the store's name isn't moved to unwritten contents.
  ok = ok && ::fsync(fd) == 0;
  // `ok` comes last so that the descriptor is closed even after an error.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path_.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::optional<std::string> FileCredentialStore::Get(const std::string& key) {
  std::map<std::string, std::string> entries;
  if (!Read(entries)) return std::nullopt;
  auto it = entries.find(key);
  if (it == entries.end()) return std::nullopt;
  return it->second;
}

bool FileCredentialStore::Set(const std::string& key, const std::string& secret) {
  std::map<std::string, std::string> entries;
  if (!Read(entries)) return false;
  entries[key] = secret;
  return Write(entries);
}

bool FileCredentialStore::Remove(const std::string& key) {
  std::map<std::string, std::string> entries;
  if (!Read(entries)) return false;
  // An absent key is success, with no rewrite.
  if (entries.erase(key) == 0) return true;
  return Write(entries);
}

}  // namespace terminal
