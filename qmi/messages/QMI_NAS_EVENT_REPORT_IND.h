// QMI_NAS_EVENT_REPORT_IND: indication 0x2 of the NAS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Reads TLV 0x10 by position and narrows both values; the cast to int8_t turns a low byte of 0xA6
// into -90.
class QMI_NAS_EVENT_REPORT_IND : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_NAS_EVENT_REPORT_IND() : CatalogueMessage(kDesc) {}
  int8_t GetSignalStrength() const { return static_cast<int8_t>(Num(0x10, 0)); }
  uint8_t GetRadioIf() const { return static_cast<uint8_t>(Num(0x10, 1)); }
};
