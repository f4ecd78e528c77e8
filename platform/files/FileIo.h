#pragma once
// Whole-file reads and atomic replacement. A store rewrites its whole file:
// it writes a temporary file beside the target, flushes it to disk and renames
// it over the target, so a crash leaves either the old or the new content.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ReadStatus {
  Ok,          // the whole file was read
  Missing,     // no such file
  Unreadable,  // it exists but cannot be read (rights, I/O error, a folder)
};

ReadStatus ReadFileBytes(const std::string& path, std::vector<uint8_t>& out,
                         std::string* error = nullptr);

// A regular file open for reading, for a reader that puts its parts straight
// where they belong instead of reading the whole file first.
class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Missing and Unreadable as ReadFileBytes tells them.
  ReadStatus Open(const std::string& path, std::string* error = nullptr);
  bool IsOpen() const { return fd_ >= 0; }
  // The size when it was opened.
  uint64_t Size() const { return size_; }
  // Fills `parts` in order from `offset`; false when the file ends first or
  // a read fails.
  bool ReadAt(uint64_t offset, std::span<const std::span<uint8_t>> parts);
  // The whole file from its start (also what it grew by since Open).
  ReadStatus ReadAll(std::vector<uint8_t>& out, std::string* error = nullptr);

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string path_;
};

// Replaces `path` with `data`: temporary file in the same folder, write,
// fsync, rename, fsync of the folder. On failure the old file is untouched,
// the temporary file is removed, and `error` says why. The new file gets the
// permission bits `mode` (0600 for files that hold a secret).
bool ReplaceFileAtomically(const std::string& path, std::span<const uint8_t> data,
                           std::string* error = nullptr, unsigned mode = 0644);
inline bool ReplaceFileAtomically(const std::string& path, std::string_view text,
                                  std::string* error = nullptr) {
  return ReplaceFileAtomically(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
      error);
}

// Moves a file that could not be used out of the way, keeping it for the
// user ("<path>.bad", then ".bad1", ".bad2" ... when taken). Returns the new
// path, or an empty string when it could not be moved.
std::string KeepAside(const std::string& path);

bool FileExists(const std::string& path);
// `dir` + "/" + `name` (no doubled separator).
std::string JoinPath(std::string_view dir, std::string_view name);
// Folder of the running program (readlink /proc/self/exe), without a trailing '/'.
std::string ProgramFolder();

}  // namespace platform
