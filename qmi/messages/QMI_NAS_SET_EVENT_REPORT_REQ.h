// QMI_NAS_SET_EVENT_REPORT_REQ: request 0x2 of the NAS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_NAS_SET_EVENT_REPORT_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_NAS_SET_EVENT_REPORT_REQ() : CatalogueMessage(kDesc) {}
};
