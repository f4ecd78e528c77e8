// QMI_WDS_STOP_NETWORK_INTERFACE_REQ: request 0x21 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Exposes the handle held in TLV 0x01 at its full 32-bit width, so no cast is needed.
class QMI_WDS_STOP_NETWORK_INTERFACE_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_STOP_NETWORK_INTERFACE_REQ() : CatalogueMessage(kDesc) {}
  uint32_t GetPktDataHandle() const { return Num(0x01); }
};
