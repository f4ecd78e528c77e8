// QMI_DMS_GET_POWER_STATE_REQ: request 0x26 of the DMS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_DMS_GET_POWER_STATE_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_DMS_GET_POWER_STATE_REQ() : CatalogueMessage(kDesc) {}
};
