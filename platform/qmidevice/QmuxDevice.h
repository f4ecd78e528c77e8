#pragma once
// An open QMI device: the cdc-wdm character device of a modem's network
// interface, a pseudo-terminal, or a SOCK_SEQPACKET Unix socket of the
// simulator ("unix:<path>"). One reader thread splits the byte stream into
// QMUX frames and routes each by service and client id (client id 0xFF
// reaches every client of its service); writes are serialised; the control
// service (CTL) allocates and releases client ids with its own 8-bit
// transaction ids. A read error, end of file or hang-up marks the device
// removed: every client's reads end and the removal event is set.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/qmidevice/QmuxParser.h"
#include "platform/win32/Event.h"

namespace platform {

class QmuxClient;

class QmuxDevice : public std::enable_shared_from_this<QmuxDevice> {
 public:
  using Diagnostic = std::function<void(const std::string&)>;
  static constexpr uint32_t kCtlTimeoutMs = 5000;

  // Opens `path` ("unix:<socket>" or a device node); null with errno in `error`.
  static std::shared_ptr<QmuxDevice> Open(const std::string& path, int& error, Diagnostic diagnostic = {});
  // Takes an open descriptor (one end of a socketpair in tests).
  static std::shared_ptr<QmuxDevice> Adopt(int fd, const std::string& name, Diagnostic diagnostic = {});
  ~QmuxDevice();
  QmuxDevice(const QmuxDevice&) = delete;
  QmuxDevice& operator=(const QmuxDevice&) = delete;

  const std::string& Path() const { return path_; }
  bool IsRemoved() const { return removed_.load(); }
  std::shared_ptr<Event> RemovedEvent() const { return removedEvent_; }

  // A client of `service`: a client id allocated through CTL (none for CTL
  // itself). Null with errno in `error` (ENODEV, ETIMEDOUT, EBUSY when the
  // device refused).
  std::shared_ptr<QmuxClient> OpenClient(uint8_t service, int& error);
  bool Send(uint8_t service, uint8_t clientId, const uint8_t* sdu, size_t size, int& error);
  // udev reported the node gone.
  void MarkRemoved();

  // Called by QmuxClient.
  void ReleaseClient(QmuxClient* client);

 private:
  QmuxDevice(int fd, std::string path, bool isSocket, Diagnostic diagnostic);
  void Start();
  void ReaderLoop();
  void OnFrame(QmuxFrame&& frame);
  void OnRemoved(const std::string& why);
  bool CtlTransaction(CtlMessage& request, CtlMessage& response, int& error);
  void Diag(const std::string& line);

  int fd_;
  int stopFd_ = -1;
  const std::string path_;
  const bool isSocket_;
  Diagnostic diagnostic_;
  std::thread reader_;
  std::atomic<bool> removed_{false};
  std::shared_ptr<Event> removedEvent_ = Event::Create(true, false);

  std::mutex writeMutex_;

  std::mutex routeMutex_;
  std::multimap<std::pair<uint8_t, uint8_t>, QmuxClient*> clients_;  // (service, client id)

  std::mutex ctlMutex_;
  std::condition_variable ctlCv_;
  uint8_t ctlTransaction_ = 0;
  std::map<uint8_t, CtlMessage> ctlAnswers_;  // answered transactions not yet taken
  std::map<uint8_t, bool> ctlPending_;
};

}  // namespace platform
