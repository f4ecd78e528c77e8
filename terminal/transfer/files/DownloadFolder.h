#pragma once
// The download folder of a receive, opened once: every file is looked up,
// created, renamed and removed relative to it, never through a path and
// never following a link, so a received name cannot lead outside it.
// Creation is exclusive and renames never replace a file.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace terminal {

class DownloadFolder {
 public:
  DownloadFolder() = default;
  ~DownloadFolder() { close(); }
  DownloadFolder(const DownloadFolder&) = delete;
  DownloadFolder& operator=(const DownloadFolder&) = delete;

  // 0 or an errno value (ENOENT when the folder is gone).
  int open(const std::string& path);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  std::string pathOf(const std::string& name) const { return path_ + "/" + name; }

  // Whether an entry of that name exists (links included, not followed).
  bool exists(const std::string& name) const;
  // Size and mtime of a regular file; nullopt when none.
  struct Info {
    int64_t size = 0;
    int64_t mtime = 0;
  };
  std::optional<Info> info(const std::string& name) const;
  // A new file, created exclusively: a descriptor or -errno.
  int createFile(const std::string& name) const;
  // An existing regular file opened read-write without following links.
  int openExisting(const std::string& name) const;
  // Renames unless `to` exists (EEXIST): 0 or an errno value.
  int renameNoReplace(const std::string& from, const std::string& to) const;
  int remove(const std::string& name) const;
  // The companion "._<name>": its bytes, or nullopt when missing.
  std::optional<std::vector<uint8_t>> readCompanion(const std::string& name) const;
  int writeCompanion(const std::string& name, const std::vector<uint8_t>& bytes) const;
  // Renames a file and its companion (when it has one).
  int renameWithCompanion(const std::string& from, const std::string& to) const;
  int64_t freeBytes() const;
  void sync() const;
  // The folder's name as the window shows it.
  std::string displayName() const;

 private:
  int fd_ = -1;
  std::string path_;
};

// Reads a whole regular file through `path`; nullopt when unreadable.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);

// The write buffer of received files: appends, flushes when the data does
// not fit or when asked (0 bytes). Returns 0 or an errno value.
class BufferedWriter {
 public:
  explicit BufferedWriter(size_t size) : size_(size < 2048 ? 2048 : (size + 1023) / 1024 * 1024) {}
  void attach(int fd) { fd_ = fd; buf_.clear(); }
  int write(const uint8_t* data, size_t n);
  int flush();
  int fd() const { return fd_; }

 private:
  size_t size_;
  int fd_ = -1;
  std::vector<uint8_t> buf_;
};

// One write loop at the descriptor's position: 0 or an errno value.
int RawWrite(int fd, const uint8_t* data, size_t n);

}  // namespace terminal
