/*
 * Carries requests down to the service channels and brings received buffers and device states back
 * up as notices. Send works on the caller's thread: text becomes a message, the channel is opened
 * if needed, and the written request is echoed to the observers. In the other direction Enqueue
 * fills a queue under its mutex and signals an event, and the receive thread empties it one buffer
 * at a time. Opening and closing of channels is serialised by channelLock_. Start and Stop bracket
 * the receive thread and the device monitor.
 */
#include "qmi/framework/MessageManager.h"

#include "platform/qmidevice/QmiDriver.h"
#include "qmi/framework/DeviceAccess.h"
#include "qmi/framework/MessageFactory.h"
#include "qmi/framework/MessageNotice.h"
#include "qmi/framework/MsgBuf.h"
#include "qmi/framework/QmiDeviceManager.h"
#include "qmi/framework/RefCounted.h"
#include "qmi/framework/ScopedMutexLock.h"
#include "qmi/framework/StatusNotice.h"
#include "qmi/framework/TextNotice.h"

namespace {
const char kNoConnection[] = "Error: Unable to send message:  \nNo device connection has been established.\n\n";
}  // namespace

MessageManager& MessageManager::Instance() {
  static MessageManager manager;
  return manager;
}

MessageManager::MessageManager() {
  // The device manager is made first so that it outlives this one: Stop,
  // also from the destructor at exit, still finds it.
  QmiDeviceManager::Instance();
  InitTransactionLock();
  // The index is also the service type, which lets Send pick a channel directly by the message's
  // type.
  for (size_t i = 0; i < kServiceCount; ++i) channels_[i] = std::make_unique<QmiService>(static_cast<uint8_t>(i));
  // What the transport finds wrong with the device's bytes goes to the log.
  platform::QmiDriver::Instance().SetDiagnostic(
      [this](const std::string& line) { Report("Warning: " + line + "\n\n", TextNotice::kLogOnly); });
}

MessageManager::~MessageManager() {
  // The installed callback captures this object, so it is removed before anything here is torn
  // down.
  platform::QmiDriver::Instance().SetDiagnostic(nullptr);
  if (started_) Stop();
  for (auto& channel : channels_) channel.reset();
  DeleteTransactionLock();
}

bool MessageManager::Start() {
  if (started_) return true;
  // Stop leaves this event set; without the reset a restarted receive thread would return from its
  // first wait.
  stopEvent_->Reset();
  if (!receiveThread_.Start([this] { ReceiveThread(); }, "qmi-receive")) {
    Report("Error: Unable to start received message process thread.\n\n", TextNotice::kForUser);
    return false;
  }
  if (!QmiDeviceManager::Instance().StartMonitor()) {
    // Without a monitor the start counts as failed, so the thread just started is ended again.
    stopEvent_->Set();
    receiveThread_.Join();
    return false;
  }
  started_ = true;
  return true;
}

bool MessageManager::Connect(const std::string& adapterName) {
  return QmiDeviceManager::Instance().Connect(adapterName);
}

void MessageManager::Disconnect() { QmiDeviceManager::Instance().Disconnect(); }

// The device is shut down even when Start never succeeded, since Connect does not ask for a
// started manager.
void MessageManager::Stop() {
  QmiDeviceManager::Instance().Disconnect();
  QmiDeviceManager::Instance().StopMonitor();
  // A request sent from another thread while the device was disconnecting
  // may have opened a channel again; none stays open past the end.
  CloseAllServices();
  if (!started_) return;
  stopEvent_->Set();
  receiveThread_.Join();
  // Buffers still queued are never delivered.
  ScopedMutexLock lock(queue_.GetMutex());
  while (!queue_.IsEmpty()) {
    delete queue_.Front();
    queue_.Pop();
  }
  dataEvent_->Reset();
  started_ = false;
}

bool MessageManager::Send(const std::string& text) {
  // The RefPtr takes the new message from count 0, so each early return below also frees it.
  RefPtr<QmiMessage> message(MessageFactory::Instance().CreateFromString(text));
  if (message.IsNull()) return false;
  const uint8_t service = message->GetServiceType();
  QmiDeviceManager& devices = QmiDeviceManager::Instance();
  if (!devices.IsConnected()) {
    Report(kNoConnection, TextNotice::kForUser);
    return false;
  }
  // With four channels, type 3 is the last one accepted and 4 is refused before the array is
  // indexed.
  if (service >= kServiceCount || !message->GetMsgBuf()) {
    Report("Error: Unable to send message:  \nThe message has no service channel.\n\n", TextNotice::kForUser);
    return false;
  }
  const std::string deviceName = devices.GetDeviceName();
  QmiService& channel = *channels_[service];
  {
    platform::CsLock lock(channelLock_);
    if (!channel.IsOpen()) {
      // A disconnection may have closed the channels since the test above.
      if (!devices.IsConnected()) {
        Report(kNoConnection, TextNotice::kForUser);
        return false;
      }
      if (!channel.Open(deviceName)) return false;
    }
  }
  if (channel.Send(*message->GetMsgBuf())) {
    Notify(RefPtr<Notice>(new RefCounted<MessageNotice>(message)));
    return true;
  }
  // A channel that failed to write is closed, so the next Send opens it afresh.
  platform::CsLock lock(channelLock_);
  channel.Close();
  return false;
}

void MessageManager::Enqueue(MsgBuf* buf) {
  ScopedMutexLock lock(queue_.GetMutex());
  queue_.Push(buf);
  // Set under the queue mutex, under which the receive thread also tests and resets, so a new
  // buffer's signal cannot be wiped out.
  dataEvent_->Set();
}

void MessageManager::ReceiveThread() {
  for (;;) {
    // Index 0 is the stop event, which ends the thread even if buffers are still waiting.
    if (platform::WaitForAny({stopEvent_.get(), dataEvent_.get()}) == platform::kWaitObject0) return;
    MsgBuf* buf = nullptr;
    {
      ScopedMutexLock lock(queue_.GetMutex());
      if (!queue_.IsEmpty()) {
        buf = queue_.Front();
        queue_.Pop();
      }
    }
    if (buf) {
      RefPtr<QmiMessage> message(MessageFactory::Instance().CreateFromMsgBuf(*buf));
      if (!message.IsNull()) Notify(RefPtr<Notice>(new RefCounted<MessageNotice>(message)));
      // The popped buffer belongs to this thread and is freed whether or not a message came of it.
      delete buf;
    }
    ScopedMutexLock lock(queue_.GetMutex());
    // With two buffers queued, the first pass leaves the event set and the second pass resets it.
    if (queue_.IsEmpty()) dataEvent_->Reset();
  }
}

void MessageManager::Report(const std::string& text, uint8_t flag) {
  Notify(RefPtr<Notice>(new RefCounted<TextNotice>(text, flag)));
}

void MessageManager::ReportStatus(const std::string& text, uint8_t status,
                                  const std::vector<std::string>& adapters) {
  // Observers hear of the lost device before the channels close.
  Notify(RefPtr<Notice>(new RefCounted<StatusNotice>(text, status, adapters)));
  if (status == StatusNotice::kFailed || status == StatusNotice::kDisconnected ||
      status == StatusNotice::kDetached)
    CloseAllServices();
}

void MessageManager::CloseAllServices() {
  platform::CsLock lock(channelLock_);
  for (auto& channel : channels_) channel->Close();
}

bool MessageManager::IsChannelOpen(uint8_t serviceType) {
  return serviceType < kServiceCount && channels_[serviceType]->IsOpen();
}
