// The profile settings and default settings responses are one design: the
// result TLV and the profile settings set (without the password). This base
// holds their presence tests and getters; each response adds its table.
#pragma once

#include <cstdint>
#include <string>

#include "qmi/messages/CatalogueMessage.h"

// Every getter names its field by TLV type and by zero-based position in that TLV's field table,
// so reordering a table in ProfileSettingsSet.h without changing the indexes here makes getters
// return a neighbouring field. Nothing is cached in this class; each call reads the values held by
// the base.
class ProfileSettingsResponse : public CatalogueMessage {
 public:
  // The base keeps a reference to desc, not a copy, so the table must outlive the object. It
  // should describe the TLV types read below, with their fields in the same order.
  explicit ProfileSettingsResponse(const qmicat::MessageDesc& desc) : CatalogueMessage(desc) {}

  // Getters give a start value for an absent TLV, so ask the matching presence test first where
  // that value could also be real data.
  bool IsProfileNamePresent() const { return Has(0x10); }
  bool IsPdpTypePresent() const { return Has(0x11); }
  bool IsApnNamePresent() const { return Has(0x14); }
  bool IsPrimaryDnsIpv4AddrPrefPresent() const { return Has(0x15); }
  bool IsSecondaryDnsIpv4AddrPrefPresent() const { return Has(0x16); }
  // One test covers all twelve fields of TLV 0x17, because they travel together in one value.
  bool IsUmtsRequestedQosPresent() const { return Has(0x17); }
  bool IsUmtsMinimumQosPresent() const { return Has(0x18); }
  bool IsGprsRequestedQosPresent() const { return Has(0x19); }
  bool IsGprsMinimumQosPresent() const { return Has(0x1a); }
  bool IsUsernamePresent() const { return Has(0x1b); }
  bool IsAuthPrefPresent() const { return Has(0x1d); }
  bool IsIpv4AddrPrefPresent() const { return Has(0x1e); }

  std::string GetProfileName() const { return Text(0x10, 0); }
  // The cast loses nothing: the field is one byte on the wire and its start value, 255, also fits.
  uint8_t GetPdpType() const { return static_cast<uint8_t>(Num(0x11, 0)); }
  std::string GetApnName() const { return Text(0x14, 0); }
  // The first part of the address is in the top byte, so 0x0A000001 >> 24 gives 10. An absent TLV
  // gives 0, which only the presence test tells from a received 0.
  uint32_t GetPrimaryDnsIpv4AddrPref() const { return Num(0x15, 0); }
  uint32_t GetSecondaryDnsIpv4AddrPref() const { return Num(0x16, 0); }
  // Indexes 0 to 11 follow the UMTS field order; absent fields read 255 when they are one byte
  // wide and 0xFFFFFFFF when they are four.
  uint8_t GetReqTrafficClass() const { return static_cast<uint8_t>(Num(0x17, 0)); }
  uint32_t GetReqMaxUplinkBitrate() const { return Num(0x17, 1); }
  uint32_t GetReqMaxDownlinkBitrate() const { return Num(0x17, 2); }
  uint32_t GetReqGtdUplinkBitrate() const { return Num(0x17, 3); }
  uint32_t GetReqGtdDownlinkBitrate() const { return Num(0x17, 4); }
  uint8_t GetReqQosDeliveryOrder() const { return static_cast<uint8_t>(Num(0x17, 5)); }
  uint32_t GetReqMaxSduSize() const { return Num(0x17, 6); }
  uint8_t GetReqSduErrorRatio() const { return static_cast<uint8_t>(Num(0x17, 7)); }
  uint8_t GetReqResidualBerRatio() const { return static_cast<uint8_t>(Num(0x17, 8)); }
  uint8_t GetReqDeliveryErroneousSdu() const { return static_cast<uint8_t>(Num(0x17, 9)); }
  uint32_t GetReqTransferDelay() const { return Num(0x17, 10); }
  uint32_t GetReqTrafficHandlingPriority() const { return Num(0x17, 11); }
  // Same layout as TLV 0x17, so each index here must match its requested counterpart.
  uint8_t GetMinTrafficClass() const { return static_cast<uint8_t>(Num(0x18, 0)); }
  uint32_t GetMinMaxUplinkBitrate() const { return Num(0x18, 1); }
  uint32_t GetMinMaxDownlinkBitrate() const { return Num(0x18, 2); }
  uint32_t GetMinGtdUplinkBitrate() const { return Num(0x18, 3); }
  uint32_t GetMinGtdDownlinkBitrate() const { return Num(0x18, 4); }
  uint8_t GetMinQosDeliveryOrder() const { return static_cast<uint8_t>(Num(0x18, 5)); }
  uint32_t GetMinMaxSduSize() const { return Num(0x18, 6); }
  uint8_t GetMinSduErrorRatio() const { return static_cast<uint8_t>(Num(0x18, 7)); }
  uint8_t GetMinResidualBerRatio() const { return static_cast<uint8_t>(Num(0x18, 8)); }
  uint8_t GetMinDeliveryErroneousSdu() const { return static_cast<uint8_t>(Num(0x18, 9)); }
  uint32_t GetMinTransferDelay() const { return Num(0x18, 10); }
  uint32_t GetMinTrafficHandlingPriority() const { return Num(0x18, 11); }
  // The five GPRS classes are four bytes each, so they are returned without a cast; 0xFFFFFFFF
  // stands for an absent TLV.
  uint32_t GetReqPrecedenceClass() const { return Num(0x19, 0); }
  uint32_t GetReqDelayClass() const { return Num(0x19, 1); }
  uint32_t GetReqReliabilityClass() const { return Num(0x19, 2); }
  uint32_t GetReqPeakThroughputClass() const { return Num(0x19, 3); }
  uint32_t GetReqMeanThroughputClass() const { return Num(0x19, 4); }
  uint32_t GetMinPrecedenceClass() const { return Num(0x1a, 0); }
  uint32_t GetMinDelayClass() const { return Num(0x1a, 1); }
  uint32_t GetMinReliabilityClass() const { return Num(0x1a, 2); }
  uint32_t GetMinPeakThroughputClass() const { return Num(0x1a, 3); }
  uint32_t GetMinMeanThroughputClass() const { return Num(0x1a, 4); }
  std::string GetUsername() const { return Text(0x1b, 0); }
  uint8_t GetAuthPref() const { return static_cast<uint8_t>(Num(0x1d, 0)); }
  uint32_t GetIpv4AddrPref() const { return Num(0x1e, 0); }
};
