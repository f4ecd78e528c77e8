/*
 * Hands out numeric handles for opened modem devices and for QMI service clients on them, and
 * passes reads, writes and waits to the object behind a handle. A caller opens a control handle,
 * asks GetServiceFileName for a name and opens that name as a service; the name carries the
 * service number and the device path, so OpenService needs no control handle. Failures leave an
 * errno-style code in a per-thread variable that success does not clear. m_ guards the tables and
 * is not held during client calls, which can block.
 */
#include "platform/qmidevice/QmiDriver.h"

#include <cerrno>

#include "platform/qmidevice/QmuxClient.h"
#include "platform/qmidevice/QmuxDevice.h"

namespace platform {

namespace {
// Per thread, so a failing reader cannot overwrite the code another thread is about to fetch.
// LastError must be called on the thread whose call failed.
thread_local int t_lastError = 0;
const char kServicePrefix[] = "qmi-service:";
}  // namespace

int QmiDriver::LastError() { return t_lastError; }

QmiDriver& QmiDriver::Instance() {
  static QmiDriver driver;
  return driver;
}

void QmiDriver::SetDiagnostic(Diagnostic diagnostic) {
  std::lock_guard<std::mutex> lock(m_);
  diagnostic_ = std::move(diagnostic);
}

// The callback is copied under the lock and called after it is released, so it may call
// SetDiagnostic without deadlocking on m_.
void QmiDriver::Diag(const std::string& line) {
  Diagnostic d;
  {
    std::lock_guard<std::mutex> lock(m_);
    d = diagnostic_;
  }
  if (d) d(line);
}

void QmiDriver::AddDevice(const std::string& name, std::shared_ptr<QmuxDevice> device) {
  std::lock_guard<std::mutex> lock(m_);
  // Entries in devices_ are weak and do not keep a device alive. Passing null here leaves an entry
  // that locks to nothing, so the next open of that name goes to QmuxDevice::Open.
  devices_[name] = device;
  if (device)
    added_[name] = device;
  else
    added_.erase(name);
}

std::shared_ptr<QmuxDevice> QmiDriver::FindOrOpen(const std::string& path, int& error) {
  // Held from the lookup to the insertion, so two threads cannot both miss the same path and open
  // it twice. m_ is taken only around the table accesses, because Open reports through Diag, which
  // locks m_ itself. The order is openMutex_ first, then m_.
  std::lock_guard<std::mutex> open(openMutex_);
  {
    std::lock_guard<std::mutex> lock(m_);
    auto it = devices_.find(path);
    if (it != devices_.end()) {
      // A device marked as removed counts as absent, so a modem that returns under the same path
      // is opened anew and replaces the old entry.
      if (auto device = it->second.lock(); device && !device->IsRemoved()) return device;
    }
  }
  auto device = QmuxDevice::Open(path, error, [this](const std::string& line) { Diag(line); });
  if (!device) return nullptr;
  std::lock_guard<std::mutex> lock(m_);
  devices_[path] = device;
  return device;
}

bool QmiDriver::Lookup(QmiHandle handle, Entry& entry) {
  std::lock_guard<std::mutex> lock(m_);
  auto it = handles_.find(handle);
  if (it == handles_.end()) {
    t_lastError = EBADF;
    return false;
  }
  // The copy shares ownership of the device and client, so they outlive a Close from another
  // thread while the call is under way.
  entry = it->second;
  return true;
}

QmiHandle QmiDriver::OpenControl(const std::string& controlName) {
  int error = 0;
  auto device = FindOrOpen(controlName, error);
  if (!device) {
    t_lastError = error;
    return kInvalidQmiHandle;
  }
  std::lock_guard<std::mutex> lock(m_);
  const QmiHandle h = next_++;
  // A null client marks a control handle; Read, Write and WaitDeviceEvent answer it with EINVAL.
  handles_[h] = Entry{device, nullptr};
  return h;
}

bool QmiDriver::GetServiceFileName(QmiHandle control, uint8_t service, std::string& name) {
  Entry entry;
  if (!Lookup(control, entry)) return false;
  if (entry.client || entry.device->IsRemoved()) {
    t_lastError = entry.client ? EINVAL : ENODEV;
    return false;
  }
  // Service 3 on /dev/cdc-wdm0 gives "qmi-service:3:/dev/cdc-wdm0".
  name = kServicePrefix + std::to_string(service) + ":" + entry.device->Path();
  return true;
}

QmiHandle QmiDriver::OpenService(const std::string& serviceFileName) {
  const std::string prefix = kServicePrefix;
  // The search starts behind the 12-character prefix, so it finds the colon after the number. In
  // "qmi-service:3:/dev/cdc-wdm0" that is index 13, and the path starts at 14; further colons
  // belong to the path.
  const size_t colon = serviceFileName.find(':', prefix.size());
  if (serviceFileName.rfind(prefix, 0) != 0 || colon == std::string::npos) {
    t_lastError = ENOENT;
    return kInvalidQmiHandle;
  }
  // stoi throws on text without a leading number or beyond int; -1 then remains and the range
  // check turns it into ENOENT. The upper limit is what fits the uint8_t service.
  int service = -1;
  try {
    service = std::stoi(serviceFileName.substr(prefix.size(), colon - prefix.size()));
  } catch (...) {
  }
  if (service < 0 || service > 255) {
    t_lastError = ENOENT;
    return kInvalidQmiHandle;
  }
  int error = 0;
  auto device = FindOrOpen(serviceFileName.substr(colon + 1), error);
  if (!device) {
    t_lastError = error;
    return kInvalidQmiHandle;
  }
  auto client = device->OpenClient(static_cast<uint8_t>(service), error);
  if (!client) {
    t_lastError = error;
    return kInvalidQmiHandle;
  }
  std::lock_guard<std::mutex> lock(m_);
  const QmiHandle h = next_++;
  handles_[h] = Entry{device, client};
  return h;
}

bool QmiDriver::Write(QmiHandle service, const uint8_t* bytes, uint32_t count, uint32_t& written) {
  written = 0;
  Entry entry;
  if (!Lookup(service, entry)) return false;
  if (!entry.client) {
    t_lastError = EINVAL;
    return false;
  }
  int error = 0;
  if (!entry.client->Write(bytes, count, error)) {
    t_lastError = error;
    return false;
  }
  written = count;
  return true;
}

QmiDriver::Result QmiDriver::Read(QmiHandle service, std::vector<uint8_t>& message, Event* stop) {
  Entry entry;
  if (!Lookup(service, entry)) return Result::kError;
  if (!entry.client) {
    t_lastError = EINVAL;
    return Result::kError;
  }
  int error = 0;
  switch (entry.client->Read(message, stop, error)) {
    case QmuxClient::Result::kData:
      return Result::kOk;
    // Cancelling is not an error, so the thread's last error keeps its older value.
    case QmuxClient::Result::kCancelled:
      return Result::kCancelled;
    case QmuxClient::Result::kError:
      break;
  }
  t_lastError = error;
  return Result::kError;
}

QmiDriver::Result QmiDriver::WaitDeviceEvent(QmiHandle service, Event* stop, uint32_t& mask) {
  mask = 0;
  Entry entry;
  if (!Lookup(service, entry)) return Result::kError;
  if (!entry.client) {
    t_lastError = EINVAL;
    return Result::kError;
  }
  // Blocks until the device goes or stop ends the wait. Removal is the one event reported, and
  // mask stays 0 after a cancel.
  if (entry.client->WaitRemoved(stop) == QmuxClient::Result::kCancelled) return Result::kCancelled;
  mask = kQmiEventRemoved;
  return Result::kOk;
}

bool QmiDriver::Close(QmiHandle handle) {
  Entry entry;
  {
    std::lock_guard<std::mutex> lock(m_);
    auto it = handles_.find(handle);
    if (it == handles_.end()) {
      t_lastError = EBADF;
      return false;
    }
    // Taken out under the lock, so of two concurrent closes one gets the entry and the other
    // EBADF. The client is closed after the lock is released, so other handles are not held up.
    entry = std::move(it->second);
    handles_.erase(it);
  }
  if (entry.client) entry.client->Close();
  return true;
}

void QmiDriver::DeviceNodeRemoved(const std::string& path) {
  std::shared_ptr<QmuxDevice> device;
  {
    std::lock_guard<std::mutex> lock(m_);
    auto it = devices_.find(path);
    if (it != devices_.end()) device = it->second.lock();
  }
  // Called without m_ held. Handles on the device stay in the table until each is closed, and an
  // unknown path is ignored.
  if (device) device->MarkRemoved();
}

size_t QmiDriver::OpenHandleCount() {
  std::lock_guard<std::mutex> lock(m_);
  return handles_.size();
}

}  // namespace platform
