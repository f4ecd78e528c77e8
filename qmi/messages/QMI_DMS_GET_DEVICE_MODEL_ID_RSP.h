// QMI_DMS_GET_DEVICE_MODEL_ID_RSP: response 0x22 of the DMS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Hands out the model id, the text held in TLV 0x01, by value, so the result can outlive the
// message.
class QMI_DMS_GET_DEVICE_MODEL_ID_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_DMS_GET_DEVICE_MODEL_ID_RSP() : CatalogueMessage(kDesc) {}
  std::string GetDeviceModelId() const { return Text(0x01); }
};
