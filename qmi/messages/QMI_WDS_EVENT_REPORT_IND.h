// QMI_WDS_EVENT_REPORT_IND: indication 0x1 of the WDS service.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Gives access to an event report in which any of the TLVs 0x10 to 0x17 may be missing. Call the
// Has method for a TLV before its getter, because the getters themselves do not report absence.
// HasChannelRate covers both rate getters, since the two rates share TLV 0x16 at positions 0 and
// 1. Counters and rates are returned as 32-bit values, the bearer technology as a byte.
class QMI_WDS_EVENT_REPORT_IND : public CatalogueMessage {
 public:
  static const qmicat::MessageDesc kDesc;
  QMI_WDS_EVENT_REPORT_IND() : CatalogueMessage(kDesc) {}
  bool HasTxOkCount() const { return Has(0x10); }
  bool HasRxOkCount() const { return Has(0x11); }
  bool HasTxErrCount() const { return Has(0x12); }
  bool HasRxErrCount() const { return Has(0x13); }
  bool HasTxOflCount() const { return Has(0x14); }
  bool HasRxOflCount() const { return Has(0x15); }
  bool HasChannelRate() const { return Has(0x16); }
  bool HasDataBearerTech() const { return Has(0x17); }
  uint32_t GetTxOkCount() const { return Num(0x10); }
  uint32_t GetRxOkCount() const { return Num(0x11); }
  uint32_t GetTxErrCount() const { return Num(0x12); }
  uint32_t GetRxErrCount() const { return Num(0x13); }
  uint32_t GetTxOflCount() const { return Num(0x14); }
  uint32_t GetRxOflCount() const { return Num(0x15); }
  uint32_t GetCurrentChannelTXRate() const { return Num(0x16, 0); }
  uint32_t GetCurrentChannelRXRate() const { return Num(0x16, 1); }
  uint8_t GetDataBearerTech() const { return static_cast<uint8_t>(Num(0x17)); }
};
