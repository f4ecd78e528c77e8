// QMI_WDS_SET_EVENT_REPORT_REQ: request 0x1 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_WDS_SET_EVENT_REPORT_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_SET_EVENT_REPORT_REQ() : CatalogueMessage(kDesc) {}
};
