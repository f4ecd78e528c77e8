#pragma once
// The stand-in for the Windows serial communications functions: a tty or a
// pseudo-terminal opened fully raw (no echo, no canonical mode, no output
// processing, no flow control) at a given speed, 8 data bits, no parity, one
// stop bit. Reads and writes take time-outs; a line that hangs up (POLLHUP,
// EIO: the device was removed or the other end of a pty closed) reports
// Removed. Modem-line ioctls that a pseudo-terminal refuses (ENOTTY) are not
// errors.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class SerialStatus { Ok, Timeout, Removed, Cancelled, Error };

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens `path` exclusively and sets it raw at `baud`, 8N1. False on failure
  // (LastError() tells why).
  bool Open(const std::string& path, uint32_t baud);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Waits until input is available (Ok), the line hung up (Removed), Cancel
  // was called (Cancelled) or `timeoutMs` passed (Timeout; -1: no limit).
  SerialStatus WaitReadable(int timeoutMs);
  // Reads what is available, at most `size` bytes, waiting up to `timeoutMs`
  // for the first one. `got` receives the number read.
  SerialStatus Read(void* buf, size_t size, size_t& got, int timeoutMs);
  // Writes all `size` bytes unless `timeoutMs` passes first; `written` tells
  // how many went out.
  SerialStatus Write(const void* buf, size_t size, size_t& written, int timeoutMs);
  // Discards received input / unsent output.
  void PurgeInput();
  void PurgeOutput();
  // Raises or drops DTR; true also when the line has no modem lines (a pty).
  bool SetDtr(bool on);
  // Wakes a WaitReadable or Read in progress on another thread; it (and any
  // later wait) returns Cancelled until ResetCancel.
  void Cancel();
  void ResetCancel();
  int LastError() const { return lastError_; }

 private:
  SerialStatus Poll(short events, int timeoutMs);
  int fd_ = -1;
  int cancelFd_ = -1;  // eventfd
  std::atomic<int> lastError_{0};
};

}  // namespace platform
