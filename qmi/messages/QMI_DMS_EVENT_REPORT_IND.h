// QMI_DMS_EVENT_REPORT_IND: indication 0x1 of the DMS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_DMS_EVENT_REPORT_IND : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_DMS_EVENT_REPORT_IND() : CatalogueMessage(kDesc) {}
  // Gives 255 when the Power State TLV is absent, a value outside the checked range 0 - 15.
  uint8_t GetPowerStatus() const { return static_cast<uint8_t>(Num(0x10, 0)); }
  // Second byte of the same TLV; 255 again means absent.
  uint8_t GetBatteryLvl() const { return static_cast<uint8_t>(Num(0x10, 1)); }
};
