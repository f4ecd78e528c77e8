// QMI_WDS_SET_EVENT_REPORT_RSP: response 0x1 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_WDS_SET_EVENT_REPORT_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_SET_EVENT_REPORT_RSP() : CatalogueMessage(kDesc) {}
};
