// QMI_WDS_MODIFY_PROFILE_SETTINGS_REQ: request 0x28 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"
#include "qmi/messages/ProfileSettingsSet.h"

// Binds the request to its descriptor and adds no getters or state; the rest of its behaviour
// comes from CatalogueMessage.
class QMI_WDS_MODIFY_PROFILE_SETTINGS_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_MODIFY_PROFILE_SETTINGS_REQ() : CatalogueMessage(kDesc) {}
};
