// QMI_NAS_GET_SIGNAL_STRENGTH_RSP: response 0x20 of the NAS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Reads strength and radio interface from positions 0 and 1 of TLV 0x01; narrowing to int8_t
// yields negative strengths, 0xC4 becoming -60.
class QMI_NAS_GET_SIGNAL_STRENGTH_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_NAS_GET_SIGNAL_STRENGTH_RSP() : CatalogueMessage(kDesc) {}
  int8_t GetSignalStrength() const { return static_cast<int8_t>(Num(0x01, 0)); }
  uint8_t GetRadioIf() const { return static_cast<uint8_t>(Num(0x01, 1)); }
};
