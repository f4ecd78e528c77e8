#pragma once
// A message just received, or a request just written.

#include "qmi/framework/Notice.h"
#include "qmi/framework/QmiMessage.h"
#include "qmi/framework/RefPtr.h"

class MessageNotice : public Notice {
 public:
  explicit MessageNotice(RefPtr<QmiMessage> message) : Notice(kMessage), message_(std::move(message)) {}
  RefPtr<QmiMessage> GetMessage() const { return message_; }

 private:
  RefPtr<QmiMessage> message_;
};
