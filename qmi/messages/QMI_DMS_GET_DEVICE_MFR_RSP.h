// QMI_DMS_GET_DEVICE_MFR_RSP: response 0x21 of the DMS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Gives callers the manufacturer text of TLV 0x01 as a string of their own, taken from the decoded
// message.
class QMI_DMS_GET_DEVICE_MFR_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_DMS_GET_DEVICE_MFR_RSP() : CatalogueMessage(kDesc) {}
  std::string GetDeviceManufacturer() const { return Text(0x01); }
};
