// QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP: response 0x23 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Gives typed access to four 32-bit rates that share TLV 0x01; the second argument of Num is the
// field's position there, so these getters depend on the table's field order.
class QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP() : CatalogueMessage(kDesc) {}
  uint32_t GetCurrentChannelTxRate() const { return Num(0x01, 0); }
  uint32_t GetCurrentChannelRxRate() const { return Num(0x01, 1); }
  uint32_t GetMaxChannelTxRate() const { return Num(0x01, 2); }
  uint32_t GetMaxChannelRxRate() const { return Num(0x01, 3); }
};
