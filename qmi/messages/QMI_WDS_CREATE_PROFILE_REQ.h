// QMI_WDS_CREATE_PROFILE_REQ: request 0x27 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"
#include "qmi/messages/ProfileSettingsSet.h"

class QMI_WDS_CREATE_PROFILE_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_CREATE_PROFILE_REQ() : CatalogueMessage(kDesc) {}
};
