// QMI_DMS_GET_DEVICE_REV_ID_RSP: response 0x23 of the DMS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Returns the revision text from TLV 0x01 as a separate string, relying on the layout that kDesc
// describes.
class QMI_DMS_GET_DEVICE_REV_ID_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_DMS_GET_DEVICE_REV_ID_RSP() : CatalogueMessage(kDesc) {}
  std::string GetDeviceRevId() const { return Text(0x01); }
};
