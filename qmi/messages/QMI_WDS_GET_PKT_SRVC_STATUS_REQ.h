// QMI_WDS_GET_PKT_SRVC_STATUS_REQ: request 0x22 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_WDS_GET_PKT_SRVC_STATUS_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_GET_PKT_SRVC_STATUS_REQ() : CatalogueMessage(kDesc) {}
};
