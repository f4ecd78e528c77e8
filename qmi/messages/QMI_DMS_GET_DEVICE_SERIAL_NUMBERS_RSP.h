// QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP: response 0x25 of the DMS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Exposes three serial numbers, each of which may be missing, so call the matching Has method
// before a getter. The getters return references, so copy text that must be kept longer than the
// message.
class QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP() : CatalogueMessage(kDesc) {}
  bool HasEsn() const { return Has(0x10); }
  bool HasImei() const { return Has(0x11); }
  bool HasMeid() const { return Has(0x12); }
  const std::string& GetEsn() const { return Text(0x10); }
  const std::string& GetImei() const { return Text(0x11); }
  const std::string& GetMeid() const { return Text(0x12); }
};
