// QMI_DMS_GET_POWER_STATE_RSP: response 0x26 of the DMS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Reads the two bytes of TLV 0x01 by position, status at 0 and battery level at 1, matching the
// field order in the descriptor.
class QMI_DMS_GET_POWER_STATE_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_DMS_GET_POWER_STATE_RSP() : CatalogueMessage(kDesc) {}
  uint8_t GetPowerStatus() const { return static_cast<uint8_t>(Num(0x01, 0)); }
  uint8_t GetBatteryLvl() const { return static_cast<uint8_t>(Num(0x01, 1)); }
};
