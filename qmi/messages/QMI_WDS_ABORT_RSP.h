// QMI_WDS_ABORT_RSP: response 0x2 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_WDS_ABORT_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_ABORT_RSP() : CatalogueMessage(kDesc) {}
};
