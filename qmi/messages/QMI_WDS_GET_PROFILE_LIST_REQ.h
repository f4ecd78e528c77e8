// QMI_WDS_GET_PROFILE_LIST_REQ: request 0x2a of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_WDS_GET_PROFILE_LIST_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_GET_PROFILE_LIST_REQ() : CatalogueMessage(kDesc) {}
};
