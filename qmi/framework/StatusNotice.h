#pragma once
// A device status: 0 the adapter list changed, 1 connected, 2 a connection
// failed or ended through an error, 3 disconnected on request, 4 the device
// was detached. Carries a copy of the attached adapters' names.

#include <string>
#include <vector>

#include "qmi/framework/Notice.h"

class StatusNotice : public Notice {
 public:
  enum Status : uint8_t {
    kAdaptersChanged = 0,
    kConnected = 1,
    kFailed = 2,
    kDisconnected = 3,
    kDetached = 4,
  };
  StatusNotice(std::string text, uint8_t status, std::vector<std::string> adapters)
      : Notice(kStatus), text_(std::move(text)), status_(status), adapters_(std::move(adapters)) {}
  std::string GetText() const { return text_; }
  uint8_t GetStatus() const { return status_; }
  std::vector<std::string> GetAdapters() const { return adapters_; }

 private:
  std::string text_;
  uint8_t status_;
  std::vector<std::string> adapters_;
};
