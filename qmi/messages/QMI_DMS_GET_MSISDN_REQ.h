// QMI_DMS_GET_MSISDN_REQ: request 0x24 of the DMS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_DMS_GET_MSISDN_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_DMS_GET_MSISDN_REQ() : CatalogueMessage(kDesc) {}
};
