/*
 * Runs one service channel: Open gets a file and starts ReadThread, Send writes to the file, and
 * ReadThread passes each message through Deliver to the message manager's queue. The channel ends
 * either through Close, which stops the thread first, or through CloseFile, which the thread calls
 * after a read failure. stateMutex_ guards the file, the open flag and the generation, a number
 * that tells a late thread that its channel is no longer the current one.
 */
#include "qmi/framework/QmiService.h"

#include <sstream>

#include "platform/qmidevice/QmiDriver.h"
#include "qmi/framework/DeviceAccess.h"
#include "qmi/framework/MessageManager.h"
#include "qmi/framework/QmiDeviceManager.h"
#include "qmi/framework/MsgBuf.h"
#include "qmi/framework/QmiNames.h"
#include "qmi/framework/ScopedMutexLock.h"
#include "qmi/framework/TextNotice.h"

using platform::QmiDriver;

QmiService::QmiService(uint8_t serviceType) : serviceType_(serviceType) {}

QmiService::~QmiService() {
  if (IsOpen()) Close();
  // Still set when the thread ended itself after a read failure, since CloseFile leaves it. The
  // threads use this object's members, so they must be joined before those are destroyed.
  if (thread_) thread_->Join();
  for (auto& t : retired_) t->Join();
}

bool QmiService::Open(const std::string& deviceName) {
  // Threads that ended after an earlier close are finished by now or soon;
  // their file is closed, so their reads fail at once.
  for (auto& t : retired_) t->Join();
  retired_.clear();
  if (thread_) {
    thread_->Join();  // ended after a read failure
    thread_.reset();
  }
  const QmiHandle file = OpenServiceFile(deviceName, serviceType_);
  if (file == kInvalidQmiHandle) {
    MessageManager::Instance().Report("Error: Unable to open service:\n  Device Name: " + deviceName +
                                          "\n  Service Type: " + ServiceTypeName(serviceType_) + "\n\n",
                                      TextNotice::kForUser);
    return false;
  }
  // Clears a stop request left by an earlier Close, which could cancel the new thread's first
  // read. The old threads have been joined by now, so none still needs it.
  stopEvent_->Reset();
  uint64_t generation;
  {
    // The state is set before the thread starts, so a read that fails at once already finds the
    // matching generation and file in CloseFile.
    ScopedMutexLock lock(stateMutex_);
    file_ = file;
    generation = ++generation_;
    open_ = true;
  }
  thread_ = std::make_unique<platform::Thread>();
  if (!thread_->Start([this, file, generation] { ReadThread(file, generation); }, "qmi-service")) {
    {
      ScopedMutexLock lock(stateMutex_);
      file_ = kInvalidQmiHandle;
      open_ = false;
    }
    CloseDeviceHandle(file);
    MessageManager::Instance().Report("Error: Unable to start service thread:\n  Device Name: " + deviceName +
                                          "\n  Service Type: " + ServiceTypeName(serviceType_) + "\n\n",
                                      TextNotice::kForUser);
    return false;
  }
  return true;
}

bool QmiService::Close() {
  if (!IsOpen()) return true;
  bool result = true;
  stopEvent_->Set();
  if (thread_) {
    if (thread_->Wait(kCloseWaitMs) != platform::kWaitObject0) {
      MessageManager::Instance().Report(
          std::string("Error: Abnormal exit from service thread:\n  Service Type: ") +
              ServiceTypeName(serviceType_) + "\n\n",
          TextNotice::kLogOnly);
      result = false;
      // The thread has not ended within the wait, so it is kept for a later join instead of
      // blocking here. Closing the file below makes its read fail.
      retired_.push_back(std::move(thread_));
    } else {
      thread_->Join();
      thread_.reset();
    }
  }
  QmiHandle file;
  {
    ScopedMutexLock lock(stateMutex_);
    file = file_;
    file_ = kInvalidQmiHandle;
    open_ = false;
    ++generation_;  // a late read thread no longer owns the channel
  }
  // The handle is invalid here if CloseFile took it first; swapping it out under the lock ensures
  // that only one of the two closes it.
  if (file != kInvalidQmiHandle && !CloseDeviceHandle(file)) {
    MessageManager::Instance().Report(std::string("Error: Service did not close successfully:\n  Service Type: ") +
                                          ServiceTypeName(serviceType_) + "\n\n",
                                      TextNotice::kForUser);
    result = false;
  }
  return result;
}

bool QmiService::Send(const MsgBuf& buf) {
  QmiHandle file;
  {
    ScopedMutexLock lock(stateMutex_);
    // Only the copy is made under the lock, so a slow write does not hold up Close or the read
    // thread.
    file = file_;
  }
  for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
    uint32_t written = 0;
    if (WriteServiceFile(file, buf.GetData(), static_cast<uint32_t>(buf.GetSize()), written)) return true;
  }
  std::ostringstream text;
  text << "Error: Message buffer was not sent successfully:\n  Service Type: " << ServiceTypeName(serviceType_)
       << "\n";
  buf.Print(text);
  MessageManager::Instance().Report(text.str(), TextNotice::kForUser);
  return false;
}

void QmiService::Deliver(const uint8_t* bytes, uint32_t count) {
  if (count == 0) return;
  auto* buf = new MsgBuf(bytes, static_cast<int32_t>(count));
  // The 7-byte message header carries no service type, so the buffer has to be told which channel
  // it came from.
  buf->SetServiceType(serviceType_);
  MessageManager::Instance().Enqueue(buf);
}

// Unlike Close, this does not wait for the thread, because it runs on that thread and would wait
// for itself. The next Open or the destructor joins it.
void QmiService::CloseFile(uint64_t generation) {
  QmiHandle file = kInvalidQmiHandle;
  {
    ScopedMutexLock lock(stateMutex_);
    if (generation != generation_ || !open_) return;  // closed by the manager meanwhile
    file = file_;
    file_ = kInvalidQmiHandle;
    open_ = false;
  }
  if (file != kInvalidQmiHandle && !CloseDeviceHandle(file))
    MessageManager::Instance().Report(std::string("Error: Service did not close successfully:\n  Service Type: ") +
                                          ServiceTypeName(serviceType_) + "\n\n",
                                      TextNotice::kForUser);
}

void QmiService::ReadThread(QmiHandle file, uint64_t generation) {
  QmiDriver& driver = QmiDriver::Instance();
  for (;;) {
    std::vector<uint8_t> message;
    const auto result = driver.Read(file, message, stopEvent_.get());
    if (result == QmiDriver::Result::kCancelled) return;  // the file is left for Close
    if (result == QmiDriver::Result::kOk) {
      // A message of 2048 bytes is delivered and one of 2049 is dropped; reading goes on in both
      // cases.
      if (message.size() > kReadBufferSize) {
        MessageManager::Instance().Report("Warning: a message of " + std::to_string(message.size()) +
                                              " bytes is larger than the read buffer; disregarded.\n\n",
                                          TextNotice::kLogOnly);
        continue;
      }
      Deliver(message.data(), static_cast<uint32_t>(message.size()));
      continue;
    }
    {
      ScopedMutexLock lock(stateMutex_);
      // If this thread was started with generation 5, Close has made it 6, and the read failure
      // caused by closing the file is not reported.
      if (generation != generation_) return;  // a late thread of a closed channel
    }
    // A device that was unplugged ends the read of every open channel; that
    // is told once, by the detach notice, so the read failure goes to the log
    // only. A failure on a device that is still there is shown.
    QmiDeviceManager& devices = QmiDeviceManager::Instance();
    const uint8_t flag =
        devices.IsAdapterPresent(devices.GetDeviceName()) ? TextNotice::kForUser : TextNotice::kLogOnly;
    MessageManager::Instance().Report(
        "Service file read failure.\nLast error code: " + std::to_string(QmiDriver::LastError()) + "\n\n", flag);
    // The lock was released since the check above, so CloseFile compares the generation again.
    CloseFile(generation);
    return;
  }
}
