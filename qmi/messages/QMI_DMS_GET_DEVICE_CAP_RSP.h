// QMI_DMS_GET_DEVICE_CAP_RSP: response 0x20 of the DMS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"
#include <vector>

// Reads the decoded device capability response: positions 0 to 3 of TLV 0x01 come back as two
// 32-bit rates and two values cut to a byte, while the radio interface getter is defined out of
// line.
class QMI_DMS_GET_DEVICE_CAP_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_DMS_GET_DEVICE_CAP_RSP() : CatalogueMessage(kDesc) {}
  uint32_t GetMaxTxChannelRate() const { return Num(0x01, 0); }
  uint32_t GetMaxRxChannelRate() const { return Num(0x01, 1); }
  uint8_t GetServiceCapability() const { return static_cast<uint8_t>(Num(0x01, 2)); }
  uint8_t GetSimCapability() const { return static_cast<uint8_t>(Num(0x01, 3)); }
  std::vector<uint8_t> GetRadioIfs() const;
};
