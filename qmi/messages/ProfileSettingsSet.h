// The profile settings set: the optional WDS TLVs 0x10 to 0x1e that describe
// one packet-data profile. The create and modify requests fill it from their
// text form (with the password TLV 0x1c); the profile settings and default
// settings responses read it back (without 0x1c).
#pragma once

#include <array>
#include <cstddef>

#include "qmi/messages/MessageDesc.h"

namespace qmicat {

// Expands to the twelve fields of one UMTS QoS TLV. P and T must be string literals, as they are
// joined to the text beside them at compile time: "Req" "TrafficClass" gives "ReqTrafficClass".
// The order is at once the wire order, the attribute order and the index used by the response
// getters, where QosDeliveryOrder is field 5. Five U8 and seven U32 fields make 5 + 28 = 33 bytes,
// the fixedLength in the response set. Adding, moving or resizing a field means changing the
// neighbours' Follows and Next, that length and the getter indexes.
#define QMICAT_UMTS_QOS(P, T)                                                                   \
  Field(P "TrafficClass", Kind::U8, 255)                                                        \
      .Attr(Role::Plain)                                                                        \
      .Next(P "MaxUplinkBitrate")                                                               \
      .Accept({0, 4})                                                                           \
      .Invalid("Invalid " T " Traffic Class '", "Valid values are 0 - 4."),                     \
      Field(P "MaxUplinkBitrate", Kind::U32, 0xFFFFFFFF)                                        \
          .Follows(P "TrafficClass")                                                            \
          .Next(P "MaxDownlinkBitrate"),                                                        \
      Field(P "MaxDownlinkBitrate", Kind::U32, 0xFFFFFFFF)                                      \
          .Follows(P "MaxUplinkBitrate")                                                        \
          .Next(P "GtdUplinkBitrate"),                                                          \
      Field(P "GtdUplinkBitrate", Kind::U32, 0xFFFFFFFF)                                        \
          .Follows(P "MaxDownlinkBitrate")                                                      \
          .Next(P "GtdDownlinkBitrate"),                                                        \
      Field(P "GtdDownlinkBitrate", Kind::U32, 0xFFFFFFFF)                                      \
          .Follows(P "GtdUplinkBitrate")                                                        \
          .Next(P "QosDeliveryOrder"),                                                          \
      Field(P "QosDeliveryOrder", Kind::U8, 255)                                                \
          .Follows(P "GtdDownlinkBitrate")                                                      \
          .Next(P "MaxSduSize")                                                                 \
          .Accept({0, 2})                                                                       \
          .Invalid("Invalid " T " QoS Delivery Order '"),                                       \
      Field(P "MaxSduSize", Kind::U32, 0xFFFFFFFF)                                              \
          .Follows(P "QosDeliveryOrder")                                                        \
          .Next(P "SduErrorRatio"),                                                             \
      Field(P "SduErrorRatio", Kind::U8, 255)                                                   \
          .Follows(P "MaxSduSize")                                                              \
          .Next(P "ResidualBerRatio")                                                           \
          .Accept({0, 7})                                                                       \
          .Invalid("Invalid " T " SDU Error Ratio '", "Valid values are 0 - 7."),               \
      Field(P "ResidualBerRatio", Kind::U8, 255)                                                \
          .Follows(P "SduErrorRatio")                                                           \
          .Next(P "DeliveryErroneousSdu")                                                       \
          .Accept({0, 9})                                                                       \
          .Invalid("Invalid " T " Residual BER Ratio '", "Valid values are 0 - 9."),            \
      Field(P "DeliveryErroneousSdu", Kind::U8, 255)                                            \
          .Follows(P "ResidualBerRatio")                                                        \
          .Next(P "TransferDelay")                                                              \
          .Accept({0, 3})                                                                       \
          .Invalid("Invalid " T " Delivery of Erroneous SDUs '", "Valid values are 0 - 3."),    \
      Field(P "TransferDelay", Kind::U32, 0xFFFFFFFF)                                           \
          .Follows(P "DeliveryErroneousSdu")                                                    \
          .Next(P "TrafficHandlingPriority"),                                                   \
      Field(P "TrafficHandlingPriority", Kind::U32, 0xFFFFFFFF).Follows(P "TransferDelay")

// Expands to the five U32 fields of one GPRS QoS TLV, 5 * 4 = 20 bytes. The first field is Plain
// and opens the TLV; the last has no Next, which ends the chain. Two ranges leave a gap: for
// PrecedenceClass, Accept gets {0, 3} and {7, 7} while the third range keeps its empty default {1,
// 0}, so rangeCount is 1 + 1 + 0 = 2 and 4 to 6 lie outside. Field names must differ from those in
// the UMTS macro, since both are expanded with the prefixes Req and Min.
#define QMICAT_GPRS_QOS(P, T)                                                                   \
  Field(P "PrecedenceClass", Kind::U32, 0xFFFFFFFF)                                             \
      .Attr(Role::Plain)                                                                        \
      .Next(P "DelayClass")                                                                     \
      .Accept({0, 3}, {7, 7})                                                                   \
      .Invalid("Invalid " T " Precedence Class '", "Valid values are 0 - 3 and 7."),            \
      Field(P "DelayClass", Kind::U32, 0xFFFFFFFF)                                              \
          .Follows(P "PrecedenceClass")                                                         \
          .Next(P "ReliabilityClass")                                                           \
          .Accept({0, 4}, {7, 7})                                                               \
          .Invalid("Invalid " T " Delay Class '", "Valid values are 0 - 4 and 7."),             \
      Field(P "ReliabilityClass", Kind::U32, 0xFFFFFFFF)                                        \
          .Follows(P "DelayClass")                                                              \
          .Next(P "PeakThroughputClass")                                                        \
          .Accept({0, 5}, {7, 7})                                                               \
          .Invalid("Invalid " T " Reliability Class '", "Valid values are 0 - 5 and 7."),       \
      Field(P "PeakThroughputClass", Kind::U32, 0xFFFFFFFF)                                     \
          .Follows(P "ReliabilityClass")                                                        \
          .Next(P "MeanThroughputClass")                                                        \
          .Accept({0, 9}, {15, 15})                                                             \
          .Invalid("Invalid " T " Peak Throughput Class '", "Valid values are 0 - 9 and 15."),  \
      Field(P "MeanThroughputClass", Kind::U32, 0xFFFFFFFF)                                     \
          .Follows(P "PeakThroughputClass")                                                     \
          .Accept({0, 18}, {30, 31})                                                            \
          .Invalid("Invalid " T " Mean Throughput Class '", "Valid values are 0 - 18, 30 and 31.")

// A Text field takes the rest of the TLV value, so it has no length of its own and nothing can
// follow it in the table. With NullText the attribute value NULL means an empty name, not those
// four letters.
inline constexpr FieldDesc kSetProfileName[] = {
    Field("ProfileName", Kind::Text).Attr(Role::Plain).NullText()};
// The range {0, 0} admits the single value 0. The start value 255 lies outside it, so an unset
// field cannot be mistaken for an accepted one. Accept fills only the ranges of the text form;
// checkCount stays 0, so this table sets no value limit for a received PDP type.
inline constexpr FieldDesc kSetPdpType[] = {
    Field("PdpType", Kind::U8, 255).Attr(Role::Plain).Accept({0, 0}).Invalid("Invalid PDP Type '", "Valid values are 0.")};
// Follows the same rules as the profile name: the length comes from the TLV, and NULL stands for
// an empty text.
inline constexpr FieldDesc kSetApnName[] = {Field("ApnName", Kind::Text).Attr(Role::Plain).NullText()};
// No Accept ranges are given, so rangeCount stays 0 and the table itself limits no address. The
// start value is the default 0, unlike the all-ones start values of the numeric settings.
inline constexpr FieldDesc kSetPrimaryDns[] = {
    Field("PrimaryDnsIpv4AddrPref", Kind::Ipv4).Attr(Role::Plain)};
// A separate TLV with its own Plain attribute, so it can be given without the primary address and
// in either order.
inline constexpr FieldDesc kSetSecondaryDns[] = {
    Field("SecondaryDnsIpv4AddrPref", Kind::Ipv4).Attr(Role::Plain)};
// Becomes ReqTrafficClass to ReqTrafficHandlingPriority. The first attribute sets the TLV and each
// later one must come right after its predecessor; ReqMaxSduSize straight after ReqTrafficClass,
// for example, is out of order. The request and response sets both point at this array, so a
// change here affects building and reading alike.
inline constexpr FieldDesc kSetUmtsReq[] = {QMICAT_UMTS_QOS("Req", "Requested")};
// The Min prefix keeps these attribute names apart from the requested ones, so a request can carry
// both groups, each with its own chain. The second argument only changes the wording of the
// messages, as in "Invalid Minimum Traffic Class '".
inline constexpr FieldDesc kSetUmtsMin[] = {QMICAT_UMTS_QOS("Min", "Minimum")};
// Becomes ReqPrecedenceClass to ReqMeanThroughputClass. The values are four bytes wide although
// the accepted numbers are small; for the mean throughput class 18, 30 and 31 are inside the
// ranges, while 19 to 29 are not.
inline constexpr FieldDesc kSetGprsReq[] = {QMICAT_GPRS_QOS("Req", "Requested")};
// Has the same ranges and 20-byte layout as the requested group, in a TLV of its own. No Follows
// links the two groups, so either may be given alone.
inline constexpr FieldDesc kSetGprsMin[] = {QMICAT_GPRS_QOS("Min", "Minimum")};
// NULL gives an empty username, which still sets the TLV and so differs from leaving the attribute
// out.
inline constexpr FieldDesc kSetUsername[] = {Field("Username", Kind::Text).Attr(Role::Plain).NullText()};
// Secret makes the printed form masked; keep it on any field that carries a password. Only the
// request set refers to this array, so a settings response has no known TLV 0x1c and no getter for
// it.
inline constexpr FieldDesc kSetPassword[] = {
    Field("Password", Kind::Text).Attr(Role::Plain).NullText().Secret()};
// Accepts 0 to 3; the value 4 is reported as "Invalid Authentication Preference '4'." followed by
// the line of valid values. The start value 255 is outside the range and still fits the one-byte
// field, so the getter can return it for an absent TLV.
inline constexpr FieldDesc kSetAuthPref[] = {
    Field("AuthPref", Kind::U8, 255).Attr(Role::Plain).Accept({0, 3}).Invalid("Invalid Authentication Preference '", "Valid values are 0 - 3.")};
// Four bytes on the wire, matching the fixedLength of 4 in the response set. Start value 0 and no
// ranges, as for the two DNS addresses.
inline constexpr FieldDesc kSetIpv4AddrPref[] = {Field("Ipv4AddrPref", Kind::Ipv4).Attr(Role::Plain)};

#undef QMICAT_UMTS_QOS
#undef QMICAT_GPRS_QOS

// The set as the two requests pack it.
inline constexpr std::array<TlvDesc, 13> kProfileSettingsRequestSet = {{
    {.type = 0x10, .title = "Profile Name", .fields = kSetProfileName},
    {.type = 0x11, .title = "PDP Type", .fields = kSetPdpType},
    {.type = 0x14, .title = "APN Name", .fields = kSetApnName},
    {.type = 0x15, .title = "Primary DNS IPv4 Address Preference", .fields = kSetPrimaryDns},
    {.type = 0x16, .title = "Secondary DNS IPv4 Address Preference", .fields = kSetSecondaryDns},
    {.type = 0x17, .title = "UMTS Requested QoS", .fields = kSetUmtsReq},
    {.type = 0x18, .title = "UMTS Minimum QoS", .fields = kSetUmtsMin},
    {.type = 0x19, .title = "GPRS Requested QoS", .fields = kSetGprsReq},
    {.type = 0x1a, .title = "GPRS Minimum QoS", .fields = kSetGprsMin},
    {.type = 0x1b, .title = "Username", .fields = kSetUsername},
    {.type = 0x1c, .title = "Password", .fields = kSetPassword},
    {.type = 0x1d, .title = "Authentication Preference", .fields = kSetAuthPref},
    {.type = 0x1e, .title = "IPv4 Address Preference", .fields = kSetIpv4AddrPref},
}};

// The set as the settings responses read it: no password TLV, fixed lengths checked.
inline constexpr std::array<TlvDesc, 12> kProfileSettingsResponseSet = {{
    {.type = 0x10, .title = "Profile Name", .fields = kSetProfileName},
    {.type = 0x11, .title = "PDP Type", .fields = kSetPdpType, .fixedLength = 1,
     .lengthLine = "Expected PDP Type length is 1 byte, unpacked length is "},
    {.type = 0x14, .title = "APN Name", .fields = kSetApnName},
    {.type = 0x15, .title = "Primary DNS IPv4 Address Preference", .fields = kSetPrimaryDns, .fixedLength = 4,
     .lengthLine = "Expected Primary Dns IPv4 Address Preference length is 4 bytes, unpacked length is "},
    {.type = 0x16, .title = "Secondary DNS IPv4 Address Preference", .fields = kSetSecondaryDns, .fixedLength = 4,
     .lengthLine = "Expected Secondary Dns IPv4 Address Preference length is 4 bytes, unpacked length is "},
    {.type = 0x17, .title = "UMTS Requested QoS", .fields = kSetUmtsReq, .fixedLength = 33,
     .lengthLine = "Expected UMTS Requested QoS length is 33 bytes, unpacked length is "},
    {.type = 0x18, .title = "UMTS Minimum QoS", .fields = kSetUmtsMin, .fixedLength = 33,
     .lengthLine = "Expected UMTS Minimum QoS length is 33 bytes, unpacked length is "},
    {.type = 0x19, .title = "GPRS Requested QoS", .fields = kSetGprsReq, .fixedLength = 20,
     .lengthLine = "Expected GPRS Requested QoS length is 20 bytes, unpacked length is "},
    {.type = 0x1a, .title = "GPRS Minimum QoS", .fields = kSetGprsMin, .fixedLength = 20,
     .lengthLine = "Expected GPRS Minimum QoS length is 20 bytes, unpacked length is "},
    {.type = 0x1b, .title = "Username", .fields = kSetUsername},
    {.type = 0x1d, .title = "Authentication Preference", .fields = kSetAuthPref, .fixedLength = 1,
     .lengthLine = "Expected Authentication Preference length is 1 byte, unpacked length is "},
    {.type = 0x1e, .title = "IPv4 Address Preference", .fields = kSetIpv4AddrPref, .fixedLength = 4,
     .lengthLine = "Expected IPv4 Address Preference length is 4 bytes, unpacked length is "},
}};

}  // namespace qmicat
