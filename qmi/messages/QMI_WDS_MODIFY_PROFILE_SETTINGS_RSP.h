// QMI_WDS_MODIFY_PROFILE_SETTINGS_RSP: response 0x28 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

class QMI_WDS_MODIFY_PROFILE_SETTINGS_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_MODIFY_PROFILE_SETTINGS_RSP() : CatalogueMessage(kDesc) {}
};
