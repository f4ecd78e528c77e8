// QMI_WDS_GET_PROFILE_SETTINGS_RSP: response 0x2b of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/ProfileSettingsResponse.h"
#include "qmi/messages/ProfileSettingsSet.h"

// Ties the shared ProfileSettingsResponse behaviour to this message's own descriptor; the class
// adds no getters or state of its own.
class QMI_WDS_GET_PROFILE_SETTINGS_RSP : public ProfileSettingsResponse {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_GET_PROFILE_SETTINGS_RSP() : ProfileSettingsResponse(kDesc) {}
};
