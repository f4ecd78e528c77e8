// QMI_NAS_GET_SIGNAL_STRENGTH_REQ: request 0x20 of the NAS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_NAS_GET_SIGNAL_STRENGTH_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_NAS_GET_SIGNAL_STRENGTH_REQ() : CatalogueMessage(kDesc) {}
};
