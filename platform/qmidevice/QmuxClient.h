#pragma once
// One client id of one QMI service on an open QMI device: what a "service
// file" of the modem's driver stands for. The device's reader puts every
// message routed to this client into its inbox; Read takes them one by one.
// Closing releases the client id (once) and wakes a blocked Read.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/Event.h"

namespace platform {

class QmuxDevice;

class QmuxClient {
 public:
  enum class Result { kData, kCancelled, kError };
  static constexpr size_t kInboxLimit = 256;

  QmuxClient(std::shared_ptr<QmuxDevice> device, uint8_t service, uint8_t clientId);
  ~QmuxClient();
  QmuxClient(const QmuxClient&) = delete;
  QmuxClient& operator=(const QmuxClient&) = delete;

  uint8_t Service() const { return service_; }
  uint8_t ClientId() const { return clientId_; }
  QmuxDevice& Device() { return *device_; }

  // Writes one service message (the bytes without QMUX framing). `error`: errno.
  bool Write(const uint8_t* sdu, size_t size, int& error);
  // Waits for the next message, for `stop` (may be null) or for the end of
  // the client (closed, or the device removed: kError with ENODEV).
  Result Read(std::vector<uint8_t>& message, Event* stop, int& error);
  // Waits until the device is removed (kData) or `stop` is set.
  Result WaitRemoved(Event* stop);
  // Releases the client id and ends every wait. Idempotent.
  void Close();

  // Called by the device's reader.
  void Deliver(std::vector<uint8_t>&& message);
  void DeviceGone();

 private:
  std::shared_ptr<QmuxDevice> device_;
  const uint8_t service_;
  const uint8_t clientId_;
  std::mutex m_;
  std::deque<std::vector<uint8_t>> inbox_;
  bool gone_ = false;
  bool closed_ = false;
  std::shared_ptr<Event> dataEvent_ = Event::Create(true, false);
};

}  // namespace platform
