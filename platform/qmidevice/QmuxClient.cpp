/*
 * Buffers the service messages that the device's reader routes to one client id, and hands them to
 * blocking callers. Deliver and DeviceGone change state under m_ and then set dataEvent_, which
 * wakes Read to look at inbox_ again. Writes bypass the queue and go straight to the device.
 */
#include "platform/qmidevice/QmuxClient.h"

#include <cerrno>

#include "platform/qmidevice/QmuxDevice.h"

namespace platform {

QmuxClient::QmuxClient(std::shared_ptr<QmuxDevice> device, uint8_t service, uint8_t clientId)
    : device_(std::move(device)), service_(service), clientId_(clientId) {}

QmuxClient::~QmuxClient() { Close(); }

void QmuxClient::Close() {
  {
    std::lock_guard<std::mutex> lock(m_);
    if (closed_) return;
    closed_ = true;
  }
  // m_ is already released here: the device holds routeMutex_ while Deliver takes m_, and
  // ReleaseClient takes routeMutex_, so holding both in this order could deadlock.
  dataEvent_->Set();
  device_->ReleaseClient(this);
}

bool QmuxClient::Write(const uint8_t* sdu, size_t size, int& error) {
  {
    std::lock_guard<std::mutex> lock(m_);
    if (closed_ || gone_) {
      error = closed_ ? EBADF : ENODEV;
      return false;
    }
  }
  return device_->Send(service_, clientId_, sdu, size, error);
}

QmuxClient::Result QmuxClient::Read(std::vector<uint8_t>& message, Event* stop, int& error) {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(m_);
      // Queued messages go out before a close or removal is reported, so what arrived earlier is
      // not lost.
      if (!inbox_.empty()) {
        message = std::move(inbox_.front());
        inbox_.pop_front();
        // After close or removal the event stays set, so a later Read cannot block.
        if (inbox_.empty() && !closed_ && !gone_) dataEvent_->Reset();
        return Result::kData;
      }
      if (closed_ || gone_) {
        error = closed_ ? EBADF : ENODEV;
        return Result::kError;
      }
    }
    if (stop) {
      if (WaitForAny({stop, dataEvent_.get()}) == kWaitObject0) return Result::kCancelled;
    } else {
      dataEvent_->Wait();
    }
  }
}

QmuxClient::Result QmuxClient::WaitRemoved(Event* stop) {
  auto removed = device_->RemovedEvent();
  const uint32_t which = stop ? WaitForAny({stop, removed.get()}) : removed->Wait();
  return (stop && which == kWaitObject0) ? Result::kCancelled : Result::kData;
}

void QmuxClient::Deliver(std::vector<uint8_t>&& message) {
  {
    std::lock_guard<std::mutex> lock(m_);
    if (closed_) return;
    if (inbox_.size() >= kInboxLimit) inbox_.pop_front();  // nobody reads: keep the newest
    inbox_.push_back(std::move(message));
  }
  dataEvent_->Set();
}

void QmuxClient::DeviceGone() {
  {
    std::lock_guard<std::mutex> lock(m_);
    gone_ = true;
  }
  dataEvent_->Set();
}

}  // namespace platform
