#pragma once
// The channel to one QMI service of the modem: holds the service file (a
// client id of that service), writes each request's bytes to it, and runs a
// read thread that turns every message read into a buffer for the message
// manager's queue. Opened on the first request of its service, closed after
// failures and on disconnection, reopened on demand.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/qmidevice/QmiHandle.h"
#include "platform/win32/CriticalSection.h"
#include "platform/win32/Event.h"
#include "platform/win32/Thread.h"

class MsgBuf;

class QmiService {
 public:
  static constexpr uint32_t kReadBufferSize = 2048;
  static constexpr uint32_t kCloseWaitMs = 1000;
  static constexpr int kSendAttempts = 3;

  explicit QmiService(uint8_t serviceType);
  ~QmiService();
  QmiService(const QmiService&) = delete;
  QmiService& operator=(const QmiService&) = delete;

  bool IsOpen() const { return open_.load(); }
  // True when the file is open and the read thread runs.
  bool Open(const std::string& deviceName);
  // True when the read thread ended in time and the file closed cleanly; the
  // channel is closed afterwards in every case.
  bool Close();
  // True when the whole buffer was written (at most three attempts).
  bool Send(const MsgBuf& buf);

  // Read thread only.
  void Deliver(const uint8_t* bytes, uint32_t count);
  void CloseFile(uint64_t generation);

 private:
  void ReadThread(QmiHandle file, uint64_t generation);

  const uint8_t serviceType_;
  std::atomic<bool> open_{false};
  platform::CriticalSection stateMutex_;  // the file, the open flag and the generation
  QmiHandle file_ = kInvalidQmiHandle;
  uint64_t generation_ = 0;
  std::unique_ptr<platform::Thread> thread_;
  std::vector<std::unique_ptr<platform::Thread>> retired_;  // ended late; joined before the next open
  std::shared_ptr<platform::Event> stopEvent_ = platform::Event::Create(false, false);
};
