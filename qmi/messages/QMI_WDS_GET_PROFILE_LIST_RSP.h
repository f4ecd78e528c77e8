// QMI_WDS_GET_PROFILE_LIST_RSP: response 0x2a of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"
#include <vector>

#include "qmi/messages/ProfileListEntry.h"

class QMI_WDS_GET_PROFILE_LIST_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_GET_PROFILE_LIST_RSP() : CatalogueMessage(kDesc) {}
  bool IsProfileListPresent() const { return Has(0x01); }
  uint8_t GetProfileCount() const { return static_cast<uint8_t>(Value(0x01).entries.size()); }
  // The entries stay owned by the response and live as long as it.
  std::vector<ProfileListEntry*> GetProfileList() const;
};
