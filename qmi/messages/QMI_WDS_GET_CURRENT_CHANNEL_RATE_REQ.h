// QMI_WDS_GET_CURRENT_CHANNEL_RATE_REQ: request 0x23 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_WDS_GET_CURRENT_CHANNEL_RATE_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_GET_CURRENT_CHANNEL_RATE_REQ() : CatalogueMessage(kDesc) {}
};
