/*
 * Does the file work of a transfer through one directory descriptor, plus two helpers that work on
 * any path or descriptor. DownloadFolder::open must succeed before the other members are of use,
 * since they pass its descriptor to the *at calls. BufferedWriter gathers small pieces and hands
 * them to RawWrite, which loops until everything is written. Errors come back as errno values,
 * negated where a descriptor is the normal result.
 */
#include "terminal/transfer/files/DownloadFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "terminal/transfer/files/FileNames.h"

namespace terminal {

int DownloadFolder::open(const std::string& path) {
  close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // path_ changes only on success, so after a failure isOpen tells the state, not path.
  if (fd < 0) return errno;
  fd_ = fd;
  path_ = path;
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  return 0;
}

void DownloadFolder::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool DownloadFolder::exists(const std::string& name) const {
  struct stat st {};
  return fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<DownloadFolder::Info> DownloadFolder::info(const std::string& name) const {
  struct stat st {};
  if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Info{st.st_size, st.st_mtim.tv_sec};
}

int DownloadFolder::createFile(const std::string& name) const {
  // O_EXCL makes the existence test and the creation one step: a name taken since an earlier
  // exists call gives EEXIST.
  const int fd = openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  return fd < 0 ? -errno : fd;
}

int DownloadFolder::openExisting(const std::string& name) const {
  const int fd = openat(fd_, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -errno;
  struct stat st {};
  // The check runs on the open descriptor, so it judges the very file that will be written,
  // whatever the name points to by then.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -EINVAL;
  }
  return fd;
}

int DownloadFolder::renameNoReplace(const std::string& from, const std::string& to) const {
  return renameat2(fd_, from.c_str(), fd_, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int DownloadFolder::remove(const std::string& name) const {
  return unlinkat(fd_, name.c_str(), 0) == 0 ? 0 : errno;
}

std::optional<std::vector<uint8_t>> DownloadFolder::readCompanion(const std::string& name) const {
  const int fd = openat(fd_, CompanionName(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> out;
  uint8_t buf[8192];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) {
    out.insert(out.end(), buf, buf + n);
    // After this break n is positive, so the bytes read so far are returned.
    if (out.size() > (64u << 20)) break;  // a companion is never that large
  }
  ::close(fd);
  if (n < 0) return std::nullopt;
  return out;
}

int DownloadFolder::writeCompanion(const std::string& name, const std::vector<uint8_t>& bytes) const {
  const std::string companion = CompanionName(name);
  // Unlike createFile this truncates an existing companion, so a resumed file can replace its old
  // one.
  const int fd = openat(fd_, companion.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int err = RawWrite(fd, bytes.data(), bytes.size());
  if (err == 0 && fsync(fd) != 0) err = errno;
  ::close(fd);
  return err;
}

int DownloadFolder::renameWithCompanion(const std::string& from, const std::string& to) const {
  // The file goes first: when its new name is taken, nothing has moved and the companion still
  // matches.
  const int err = renameNoReplace(from, to);
  if (err != 0) return err;
  if (exists(CompanionName(from)) && !exists(CompanionName(to))) {
    renameNoReplace(CompanionName(from), CompanionName(to));
  }
  return 0;
}

int64_t DownloadFolder::freeBytes() const {
  struct statvfs s {};
  // A failed query counts as unlimited space, so it cannot make a caller refuse a file.
  if (fstatvfs(fd_, &s) != 0) return INT64_MAX;
  return static_cast<int64_t>(s.f_bavail) * static_cast<int64_t>(s.f_frsize);
}

void DownloadFolder::sync() const { fsync(fd_); }

std::string DownloadFolder::displayName() const {
  const size_t slash = path_.rfind('/');
  if (slash == std::string::npos || slash + 1 >= path_.size()) return path_.empty() ? "Unknown" : path_;
  return path_.substr(slash + 1);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> out;
  uint8_t buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  ::close(fd);
  if (n < 0) return std::nullopt;
  return out;
}

int RawWrite(int fd, const uint8_t* data, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, data + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(w);
  }
  return 0;
}

int BufferedWriter::write(const uint8_t* data, size_t n) {
  // Older bytes leave before newer ones. With a size of 2048 and 1500 bytes held, 600 more would
  // make 2100, so the 1500 are written and the 600 kept.
  if (n == 0 || buf_.size() + n > size_) {
    const int err = flush();
    if (err != 0) return err;
  }
  // A piece as large as the buffer goes straight out; the buffer is empty at this point, so the
  // order holds.
  if (n >= size_) return RawWrite(fd_, data, n);
  buf_.insert(buf_.end(), data, data + n);
  return 0;
}

int BufferedWriter::flush() {
  if (buf_.empty()) return 0;
  const int err = fd_ < 0 ? EBADF : RawWrite(fd_, buf_.data(), buf_.size());
  // The buffer is emptied even after a failed write, so the same bytes are not written twice.
  buf_.clear();
  return err;
}

}  // namespace terminal
