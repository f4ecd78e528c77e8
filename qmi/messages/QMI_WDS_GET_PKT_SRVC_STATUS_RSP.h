// QMI_WDS_GET_PKT_SRVC_STATUS_RSP: response 0x22 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Exposes the single status byte of TLV 0x01, which still holds its start value when a failing
// response leaves that TLV out.
class QMI_WDS_GET_PKT_SRVC_STATUS_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_GET_PKT_SRVC_STATUS_RSP() : CatalogueMessage(kDesc) {}
  uint8_t GetConnectionStatus() const { return static_cast<uint8_t>(Num(0x01)); }
};
