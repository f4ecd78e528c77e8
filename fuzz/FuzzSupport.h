#pragma once
// What the fuzz targets share: a scratch folder for parsers that read a
// file (on the memory file system when there is one, removed at exit), and
// a check of an invariant that stops the run with a message, as a crash
// would, so libFuzzer keeps the input.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzz {

// Stops the run when `ok` is false.
inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz invariant failed: %s\n", what);
  std::abort();
}

class ScratchFolder {
 public:
  ScratchFolder() {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string tmpl = std::string(base) + "/dash-fuzz-XXXXXX";
    Check(::mkdtemp(tmpl.data()) != nullptr, "cannot make a scratch folder");
    path_ = tmpl;
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  // Empties the folder, then writes `name` with the bytes.
  void Reset(const std::string& name, const uint8_t* data, size_t size) const {
    Clear();
    Write(name, data, size);
  }
  void Write(const std::string& name, const uint8_t* data, size_t size) const {
    const int fd = ::open(File(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0, "cannot write into the scratch folder");
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(fd, data + done, size - done);
      Check(n > 0, "cannot write into the scratch folder");
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  }
  void Clear() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
      std::filesystem::remove_all(entry.path(), ec);
    }
  }

 private:
  std::string path_;
};

}  // namespace fuzz
