#pragma once
// What the QMI layer tells its observers: a message (0), a report text (1)
// or a device status (2). Notices are created as RefCounted<...> and shared
// through RefPtr between the notifying thread and the observers' queues.

#include <cstdint>

#include "qmi/framework/IRefCounted.h"

class Notice : public IRefCounted {
 public:
  enum Kind : uint8_t { kMessage = 0, kText = 1, kStatus = 2 };
  uint8_t GetKind() const { return kind_; }

 protected:
  explicit Notice(uint8_t kind) : kind_(kind) {}

 private:
  uint8_t kind_;
};
