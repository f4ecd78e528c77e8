// QMI_NAS_GET_SERVING_SYSTEM_REQ: request 0x24 of the NAS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_NAS_GET_SERVING_SYSTEM_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_NAS_GET_SERVING_SYSTEM_REQ() : CatalogueMessage(kDesc) {}
};
