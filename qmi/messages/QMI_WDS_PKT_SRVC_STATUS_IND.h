// QMI_WDS_PKT_SRVC_STATUS_IND: indication 0x22 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Exposes the two bytes of TLV 0x01 by position, so the indices 0 and 1 must follow the field
// order in the descriptor's table.
class QMI_WDS_PKT_SRVC_STATUS_IND : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_PKT_SRVC_STATUS_IND() : CatalogueMessage(kDesc) {}
  uint8_t GetConnectionStatus() const { return static_cast<uint8_t>(Num(0x01, 0)); }
  uint8_t GetReconfigurationRequired() const { return static_cast<uint8_t>(Num(0x01, 1)); }
};
