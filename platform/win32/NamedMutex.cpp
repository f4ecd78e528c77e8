/*
 * Keeps an exclusive flock on a file and uses the open descriptor both as the lock and as the sign
 * of ownership. The file's mere existence means nothing: the kernel drops the lock when the
 * descriptor goes, even after a crash.
 */
#include "platform/win32/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

NamedMutex::~NamedMutex() {
  if (fd_ >= 0) ::close(fd_);
}

bool NamedMutex::Create(const std::string& name, const std::string& folder) {
  // A slash is refused so that the name can't lead out of the chosen folder.
  if (fd_ >= 0 || name.empty() || name.find('/') != std::string::npos) return false;
  std::string path;
  if (!folder.empty()) {
    path = folder + "/" + name;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    path = std::string(runtime) + "/" + name;
  } else {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/" + name + "-" + std::to_string(::getuid());
  }
  // O_NOFOLLOW makes a symbolic link at this path fail. O_CLOEXEC keeps a program started later
  // from inheriting the descriptor, and the lock with it.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st {};
  // A file someone else made (in a shared folder) is not ours to lock.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
      ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

}  // namespace platform
