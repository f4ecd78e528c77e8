/*
 * Holds one capture file open and writes to it through a buffer. Open closes an earlier file
 * first, and Close flushes the buffer before giving up the descriptor.
 */
#include "terminal/files/CaptureFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "terminal/transfer/files/FileNames.h"

namespace terminal {

CaptureFile::~CaptureFile() { Close(); }

int CaptureFile::Open(const std::string& path, char mode, bool replace) {
  Close();
  if (replace) ::unlink(path.c_str());
  // O_EXCL refuses a name that already exists, so replacing depends on the unlink above.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  ::lseek(fd, 0, SEEK_END);
  fd_ = fd;
  writer_.attach(fd);
  mode_ = mode == 'L' ? 'L' : 'C';
  path_ = path;
  return 0;
}

bool CaptureFile::Write(const uint8_t* bytes, size_t n) {
  if (fd_ < 0) return false;
  return n == 0 || writer_.write(bytes, n) == 0;
}

int CaptureFile::Flush() { return fd_ < 0 ? 0 : writer_.flush(); }

int CaptureFile::Close() {
  if (fd_ < 0) return 0;
  int err = writer_.flush();
  // A flush error takes precedence over a close error.
  if (::close(fd_) != 0 && err == 0) err = errno;
  fd_ = -1;
  mode_ = 0;
  writer_.attach(-1);
  return err;
}

std::string CaptureFileName(const std::string& entryName, std::time_t now) {
  return entryName + " " + ShortDate(now);
}

}  // namespace terminal
