// QMI_WDS_DELETE_PROFILE_REQ: request 0x29 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Reads the profile to delete from TLV 0x01, type at position 0 and index at position 1, each
// narrowed to a byte.
class QMI_WDS_DELETE_PROFILE_REQ : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_DELETE_PROFILE_REQ() : CatalogueMessage(kDesc) {}
  uint8_t GetProfileType() const { return static_cast<uint8_t>(Num(0x01, 0)); }
  uint8_t GetProfileIndex() const { return static_cast<uint8_t>(Num(0x01, 1)); }
};
