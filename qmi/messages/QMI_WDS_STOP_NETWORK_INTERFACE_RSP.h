// QMI_WDS_STOP_NETWORK_INTERFACE_RSP: response 0x21 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_WDS_STOP_NETWORK_INTERFACE_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_STOP_NETWORK_INTERFACE_RSP() : CatalogueMessage(kDesc) {}
};
