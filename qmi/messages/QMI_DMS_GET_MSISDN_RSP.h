// QMI_DMS_GET_MSISDN_RSP: response 0x24 of the DMS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_DMS_GET_MSISDN_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_DMS_GET_MSISDN_RSP() : CatalogueMessage(kDesc) {}
  std::string GetVoiceNumber() const { return Text(0x01); }
};
