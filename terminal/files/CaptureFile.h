#pragma once
// The capture file: incoming text saved as it arrives, by lines (the
// emulator's lines at each line feed) or by characters (the serial poll's
// bytes), through a write buffer of its own, so that nothing another file
// writes (a received file's bytes) can mix with it. Closing flushes the
// buffer first and says when that failed.

#include <cstdint>
#include <ctime>
#include <string>

#include "terminal/session/TermSession.h"
#include "terminal/transfer/files/DownloadFolder.h"

namespace terminal {

class CaptureFile : public ICapture {
 public:
  // `fileBufferSize`: the settings' buffer size (rounded to 1 KiB, at least 2 KiB).
  explicit CaptureFile(size_t fileBufferSize = 16384) : writer_(fileBufferSize) {}
  ~CaptureFile() override;
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  // Creates the file (an existing one is replaced only with `replace`, the
  // put-file dialog having asked) and starts capturing in `mode` ('L' or
  // 'C'). 0 or an errno value.
  int Open(const std::string& path, char mode, bool replace);
  const std::string& path() const { return path_; }

  // ICapture
  char Mode() const override { return mode_; }
  bool Write(const uint8_t* bytes, size_t n) override;
  // Flushes and closes: 0 or the errno value of the failed flush or close.
  int Close() override;
  int Flush() override;

 private:
  int fd_ = -1;
  char mode_ = 0;
  std::string path_;
  BufferedWriter writer_;
};

// The name the capture's put-file dialog proposes: the entry name, a space
// and today's short date.
std::string CaptureFileName(const std::string& entryName, std::time_t now);

}  // namespace terminal
