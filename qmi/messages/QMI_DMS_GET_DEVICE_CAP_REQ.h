// QMI_DMS_GET_DEVICE_CAP_REQ: request 0x20 of the DMS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_DMS_GET_DEVICE_CAP_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_DMS_GET_DEVICE_CAP_REQ() : CatalogueMessage(kDesc) {}
};
