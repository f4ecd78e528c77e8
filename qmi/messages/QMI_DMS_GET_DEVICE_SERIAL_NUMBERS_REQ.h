// QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ: request 0x25 of the DMS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ() : CatalogueMessage(kDesc) {}
};
