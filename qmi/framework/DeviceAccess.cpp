#include "qmi/framework/DeviceAccess.h"

#include "platform/win32/CriticalSection.h"

namespace {
platform::CriticalSection& TransactionLock() {
  static platform::CriticalSection lock;
  return lock;
}
uint16_t g_transactionCounter = 0;
}  // namespace

uint16_t NextTransactionId() {
  platform::CsLock lock(TransactionLock());
  ++g_transactionCounter;
  if (g_transactionCounter == 0) g_transactionCounter = 1;
  return g_transactionCounter;
}

// The lock is a function-local static that lives for the whole process, so
// setting it up and removing it have nothing left to do.
void InitTransactionLock() { TransactionLock(); }
void DeleteTransactionLock() {}
