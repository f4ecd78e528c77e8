// QMI_WDS_ABORT_REQ: request 0x2 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_WDS_ABORT_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_ABORT_REQ() : CatalogueMessage(kDesc) {}
  uint16_t GetTxId() const { return static_cast<uint16_t>(Num(0x01)); }
};
