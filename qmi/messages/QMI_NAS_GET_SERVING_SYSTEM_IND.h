// QMI_NAS_GET_SERVING_SYSTEM_IND: indication 0x24 of the NAS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Picks single values out of the decoded serving system TLVs by type and position. Type 0x01 holds
// four state bytes, 0x10 the roaming indicator, and 0x12 the country code, network code and
// network name in that order. These positions must match the shared TLV set, and the name is
// returned by reference.
class QMI_NAS_GET_SERVING_SYSTEM_IND : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_NAS_GET_SERVING_SYSTEM_IND() : CatalogueMessage(kDesc) {}
  uint8_t GetRegistrationState() const { return static_cast<uint8_t>(Num(0x01, 0)); }
  uint8_t GetCsAttachState() const { return static_cast<uint8_t>(Num(0x01, 1)); }
  uint8_t GetPsAttachState() const { return static_cast<uint8_t>(Num(0x01, 2)); }
  uint8_t GetRegisteredNetwork() const { return static_cast<uint8_t>(Num(0x01, 3)); }
  uint8_t GetRoamingIndicator() const { return static_cast<uint8_t>(Num(0x10)); }
  uint16_t GetMobileCountryCode() const { return static_cast<uint16_t>(Num(0x12, 0)); }
  uint16_t GetMobileNetworkCode() const { return static_cast<uint16_t>(Num(0x12, 1)); }
  const std::string& GetNetworkDesc() const { return Text(0x12, 2); }
};
