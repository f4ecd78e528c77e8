/*
 * Turns an adapter's display name into an open QMI service handle, and hands out transaction ids.
 * OpenServiceFile drives the chain: enumerate the adapters, match the name to a control path, open
 * that control file, ask the driver for the service file's name, then open the service. Failures
 * are printed and returned as false or kInvalidQmiHandle. The adapter source and the transaction
 * counter are process-wide, each behind its own lock.
 */
#include "qmi/framework/DeviceAccess.h"

#include <cstdio>

#include "platform/qmidevice/QmiDriver.h"
#include "platform/win32/CriticalSection.h"
#include "qmi/framework/ScopedMutexLock.h"

using platform::QmiDriver;

namespace {

// Built on first use, so it works even when NextTransactionId is called before
// InitTransactionLock.
platform::CriticalSection& TransactionLock() {
  static platform::CriticalSection lock;
  return lock;
}
uint16_t g_transactionCounter = 0;

// Where adapters are looked for. The flag tells "never set" from "set to empty strings": once
// SetAdapterSource has run, even empty values replace the defaults.
struct AdapterSource {
  platform::CriticalSection m;
  bool set = false;
  std::string sysfsRoot, devRoot, simFolder;
};
AdapterSource& Source() {
  static AdapterSource source;
  return source;
}

// The three settings are read under one lock, so a concurrent SetAdapterSource is never seen half
// done. The enumeration itself runs after the lock is released.
platform::DeviceEnumerator MakeEnumerator() {
  AdapterSource& s = Source();
  ScopedMutexLock lock(s.m);
  if (!s.set) return platform::DeviceEnumerator();
  return platform::DeviceEnumerator(s.sysfsRoot, s.devRoot, s.simFolder);
}

}  // namespace

void SetAdapterSource(const std::string& sysfsRoot, const std::string& devRoot, const std::string& simFolder) {
  AdapterSource& s = Source();
  ScopedMutexLock lock(s.m);
  s.set = true;
  s.sysfsRoot = sysfsRoot;
  s.devRoot = devRoot;
  s.simFolder = simFolder;
}

platform::DeviceSnapshot EnumerateAdapterDevices() { return MakeEnumerator().Enumerate(); }

std::string AdapterSimFolder() {
  AdapterSource& s = Source();
  ScopedMutexLock lock(s.m);
  return s.set ? s.simFolder : platform::DeviceEnumerator::DefaultSimFolder();
}

bool FindControlFileName(const std::string& deviceName, std::string& controlName) {
  // Binding to a member of the returned snapshot keeps the whole snapshot alive for the loop. Each
  // call enumerates afresh, and the first interface passing all checks wins; a failed check moves
  // on to the next one.
  for (const auto& iface : EnumerateAdapterDevices().interfaces) {
    // The friendly name decides when there is one; the description only otherwise.
    const std::string& name = iface.friendlyName.empty() ? iface.description : iface.friendlyName;
    if (name != deviceName) continue;
    if (iface.qmiPath.empty()) continue;  // no QMI control device under this interface
    // The extra 1 is the terminating null: a path of kDeviceNameBufferSize - 1 characters passes,
    // one character more is skipped.
    if (iface.qmiPath.size() + 1 > kDeviceNameBufferSize) continue;
    controlName = iface.qmiPath;
    return true;
  }
  return false;
}

bool GetServiceFile(QmiHandle controlFile, std::string& serviceFileName, uint8_t serviceType) {
  std::string name;
  // The name goes into a local first, so the caller's string is unchanged on failure. A name too
  // long for the buffer counts as a failure too.
  if (!QmiDriver::Instance().GetServiceFileName(controlFile, serviceType, name) ||
      name.size() + 1 > kDeviceNameBufferSize) {
    std::printf("GetServiceFile failure (error code 0x%x)\n", static_cast<unsigned>(QmiDriver::LastError()));
    return false;
  }
  serviceFileName = name;
  std::printf("Got service file <%s>\n", serviceFileName.c_str());
  return true;
}

QmiHandle OpenServiceFile(const std::string& deviceName, uint8_t serviceType) {
  std::string controlName;
  if (!FindControlFileName(deviceName, controlName)) {
    std::printf("Error: couldn't retrieve control file, error %u\n", 2u);
    return kInvalidQmiHandle;
  }
  QmiDriver& driver = QmiDriver::Instance();
  const QmiHandle control = driver.OpenControl(controlName);
  if (control == kInvalidQmiHandle) {
    std::printf("ERROR opening control file <%s>: INVALID_HANDLE_VALUE (error code %u)\n", controlName.c_str(),
                static_cast<unsigned>(QmiDriver::LastError()));
    return kInvalidQmiHandle;
  }
  std::string serviceName;
  const bool got = GetServiceFile(control, serviceName, serviceType);
  // The control file is needed only to learn the service name, so it is closed on both outcomes,
  // before the service is opened.
  driver.Close(control);
  if (!got) {
    std::printf("ERROR: cannot get service file.\n");
    return kInvalidQmiHandle;
  }
  const QmiHandle service = driver.OpenService(serviceName);
  if (service == kInvalidQmiHandle)
    std::printf("ERROR opening service <%s>: INVALID_HANDLE_VALUE (error code 0x%x)\n", serviceName.c_str(),
                static_cast<unsigned>(QmiDriver::LastError()));
  return service;
}

bool WriteServiceFile(QmiHandle serviceFile, const uint8_t* bytes, uint32_t count, uint32_t& written) {
  // Cleared first, so the caller reads 0 when the arguments are rejected.
  written = 0;
  if (!bytes || count == 0) {
    std::printf("Write error: cannot get message to send.\n");
    return false;
  }
  if (!QmiDriver::Instance().Write(serviceFile, bytes, count, written)) {
    std::printf("write error, error %u\n", static_cast<unsigned>(QmiDriver::LastError()));
    return false;
  }
  return true;
}

bool CloseDeviceHandle(QmiHandle handle) { return QmiDriver::Instance().Close(handle); }

// Increment, wrap check and read share one lock, so two threads can't get the same id from one
// step of the counter.
uint16_t NextTransactionId() {
  platform::CsLock lock(TransactionLock());
  ++g_transactionCounter;
  // Zero is never handed out: after 65535 the 16-bit counter wraps to 0 and is moved on to 1. Ids
  // therefore repeat after 65535 calls.
  if (g_transactionCounter == 0) g_transactionCounter = 1;
  return g_transactionCounter;
}

// The lock is a function-local static that lives for the whole process, so
// setting it up and removing it have nothing left to do.
void InitTransactionLock() { TransactionLock(); }
void DeleteTransactionLock() {}
