// QMI_DMS_GET_DEVICE_REV_ID_REQ: request 0x23 of the DMS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_DMS_GET_DEVICE_REV_ID_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_DMS_GET_DEVICE_REV_ID_REQ() : CatalogueMessage(kDesc) {}
};
