#pragma once
// The QMI layer's one front to the rest of the dashboard. Observers attach,
// the manager is started, connected to the modem's network adapter by name,
// requests are sent as text, and everything that happens below arrives as
// notices: every message received, every request written, every report text
// and every device status.

#include <cstdint>
#include <string>
#include <vector>

#include "qmi/framework/NoticeSubject.h"

class MessageManager : public NoticeSubject {
 public:
  static MessageManager& Instance();

  // Wraps the text and flag (0 for the user, 1 log only) in a TextNotice and
  // notifies every observer on the calling thread.
  void Report(const std::string& text, uint8_t flag);
  // Wraps them in a StatusNotice and notifies; after a status 2, 3 or 4 all
  // channels are closed.
  void ReportStatus(const std::string& text, uint8_t status, const std::vector<std::string>& adapters);

 private:
  MessageManager();
  ~MessageManager() override;
};
