#include "qmi/framework/MessageManager.h"

#include "qmi/framework/DeviceAccess.h"
#include "qmi/framework/RefCounted.h"
#include "qmi/framework/StatusNotice.h"
#include "qmi/framework/TextNotice.h"

MessageManager& MessageManager::Instance() {
  static MessageManager manager;
  return manager;
}

MessageManager::MessageManager() { InitTransactionLock(); }

MessageManager::~MessageManager() { DeleteTransactionLock(); }

void MessageManager::Report(const std::string& text, uint8_t flag) {
  Notify(RefPtr<Notice>(new RefCounted<TextNotice>(text, flag)));
}

void MessageManager::ReportStatus(const std::string& text, uint8_t status,
                                  const std::vector<std::string>& adapters) {
  Notify(RefPtr<Notice>(new RefCounted<StatusNotice>(text, status, adapters)));
}
