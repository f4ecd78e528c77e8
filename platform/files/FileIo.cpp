/*
 * Reads files whole or in scattered parts, and replaces them so that readers of the path see
 * either the old or the new content. FileReader owns one descriptor, which Open sets and both read
 * methods use with explicit offsets, so they don't depend on a shared file position. ReadFileBytes
 * is Open followed by ReadAll. The write side works on paths alone and cleans up its temporary
 * file at each failing step.
 */
#include "platform/files/FileIo.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

namespace platform {

namespace {
std::string ErrnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}
}  // namespace

ReadStatus ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string* error) {
  out.clear();
  FileReader file;
  const ReadStatus status = file.Open(path, error);
  return status == ReadStatus::Ok ? file.ReadAll(out, error) : status;
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Can be called again on the same object: the previous descriptor is closed and the size reset
// first, so a failed Open leaves the reader closed.
ReadStatus FileReader::Open(const std::string& path, std::string* error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  path_ = path;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = ErrnoText("cannot open", path);
    return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
  }
  struct stat st {};
  // The check is made on the open descriptor, so it describes the very file that will be read. It
  // is needed because opening a folder read-only succeeds.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "not a regular file: " + path;
    ::close(fd);
    return ReadStatus::Unreadable;
  }
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  return ReadStatus::Ok;
}

bool FileReader::ReadAt(uint64_t offset, std::span<const std::span<uint8_t>> parts) {
  if (fd_ < 0) return false;
  std::vector<iovec> vec;
  // Empty parts are dropped because a request for zero bytes returns 0, which would look like the
  // end of the file below.
  for (const auto& part : parts)
    if (!part.empty()) vec.push_back(iovec{part.data(), part.size()});
  size_t first = 0;
  while (first < vec.size()) {
    // The kernel accepts at most IOV_MAX buffers in a call; longer lists take several rounds.
    const int count = static_cast<int>(std::min<size_t>(vec.size() - first, IOV_MAX));
    const ssize_t n = ::preadv(fd_, vec.data() + first, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // On failure, parts filled by earlier rounds keep their new bytes.
    if (n <= 0) return false;
    offset += static_cast<uint64_t>(n);
    // Step over what was filled; a part filled in part is continued.
    for (size_t left = static_cast<size_t>(n); left > 0;) {
      // With parts of 100 and 50 bytes and a read of 120, the first is finished and the second
      // moves on by 20, leaving 30 for the next round.
      iovec& v = vec[first];
      const size_t take = std::min(left, v.iov_len);
      v.iov_base = static_cast<uint8_t*>(v.iov_base) + take;
      v.iov_len -= take;
      left -= take;
      if (v.iov_len == 0) ++first;
    }
    while (first < vec.size() && vec[first].iov_len == 0) ++first;
  }
  return true;
}

ReadStatus FileReader::ReadAll(std::vector<uint8_t>& out, std::string* error) {
  out.clear();
  const auto fail = [&] {
    if (error) *error = ErrnoText("cannot read", path_);
    out.clear();
    return ReadStatus::Unreadable;
  };
  if (fd_ < 0) return fail();
  // Straight into the result: one copy from the kernel, no bounce buffer.
  out.resize(static_cast<size_t>(size_));
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(got));
    if (n == 0) break;  // shorter than it was a moment ago
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail();
    }
    got += static_cast<size_t>(n);
  }
  // Cuts off the zeros left by resize when the file had shrunk, and makes out.size() the offset to
  // continue from.
  out.resize(got);
  // A file that grew meanwhile is read to its end.
  uint8_t more[4096];
  for (;;) {
    const ssize_t n = ::pread(fd_, more, sizeof more, static_cast<off_t>(out.size()));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail();
    }
    out.insert(out.end(), more, more + n);
  }
  return ReadStatus::Ok;
}

bool ReplaceFileAtomically(const std::string& path, std::span<const uint8_t> data, std::string* error,
                           unsigned mode) {
  std::random_device rd;
  // The temporary file sits beside the target because rename cannot cross file systems. Process id
  // and random number keep concurrent writers apart, and O_EXCL refuses a name that is already
  // taken.
  const std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(rd());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        static_cast<mode_t>(mode));
  if (fd < 0) {
    if (error) *error = ErrnoText("cannot create", tmp);
    return false;
  }
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = ErrnoText("cannot write", tmp);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    // A write may accept only part of the data; the loop continues after what was taken.
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete content.
  if (::fsync(fd) != 0) {
    if (error) *error = ErrnoText("cannot flush", tmp);
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  // Some file systems report a delayed write error only at close, so the old file is not replaced
  // until this succeeds.
  if (::close(fd) != 0) {
    if (error) *error = ErrnoText("cannot close", tmp);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = ErrnoText("cannot rename into", path);
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const auto slash = path.rfind('/');
  // "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives the current folder.
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  // Failing to open or flush the folder is not reported, since the new content is already in
  // place.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::string KeepAside(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    // Tries ".bad", then ".bad1" up to ".bad999"; with all taken, the file stays where it is.
    const std::string target = path + ".bad" + (i ? std::to_string(i) : std::string());
    if (FileExists(target)) continue;
    if (::rename(path.c_str(), target.c_str()) == 0) return target;
    return {};
  }
  return {};
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link counts as existing and KeepAside
  // won't choose its name.
  return ::lstat(path.c_str(), &st) == 0;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  // "a/" and "/b" give "a/b". An empty `dir` adds no separator, so the result is then relative.
  if (!out.empty() && out.back() != '/') out.push_back('/');
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  out.append(name);
  return out;
}

std::string ProgramFolder() {
  char buf[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  const auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
}

}  // namespace platform
