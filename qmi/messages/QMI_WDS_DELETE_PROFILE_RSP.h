// QMI_WDS_DELETE_PROFILE_RSP: response 0x29 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_WDS_DELETE_PROFILE_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_DELETE_PROFILE_RSP() : CatalogueMessage(kDesc) {}
};
