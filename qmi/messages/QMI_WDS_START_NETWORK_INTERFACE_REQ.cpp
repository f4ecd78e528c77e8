/*
 * Describes request 0x0020 of service 1, which carries connection preferences, one attribute per
 * TLV. The descriptor has no checks, so every TLV may be left out and an attribute that is never
 * applied adds no bytes. The tables decide which numbers are accepted, how empty text is written
 * and which value must stay hidden.
 */
#include "qmi/messages/QMI_WDS_START_NETWORK_INTERFACE_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kTechPref[] = {
    Field("TechPref", Kind::U8).Attr(Role::Plain).Accept({1, 2})
        .Invalid("Invalid Technology Preference '", "Valid preference values are 1 and 2.")};
// The range covers the whole byte, but it still matters: 256 is refused here, while without it the
// width mask would turn it into 0.
constexpr FieldDesc kProfileId[] = {
    Field("ProfileId", Kind::U8).Attr(Role::Plain).Accept({0, 255})
        .Invalid("Invalid 3GPP Configured Profile Id '", "Valid id values are 0 to 255 inclusive.")};
constexpr FieldDesc kPrimaryDns[] = {Field("PrimaryDnsPref", Kind::Ipv4).Attr(Role::Plain)};
constexpr FieldDesc kSecondaryDns[] = {Field("SecondaryDnsPref", Kind::Ipv4).Attr(Role::Plain)};
constexpr FieldDesc kPrimaryNbns[] = {Field("PrimaryNbnsPref", Kind::Ipv4).Attr(Role::Plain)};
constexpr FieldDesc kSecondaryNbns[] = {Field("SecondaryNbnsPref", Kind::Ipv4).Attr(Role::Plain)};
// The word NULL stands for empty text: the TLV is then sent with length 0, which differs from
// leaving it out, and Print shows NULL again.
constexpr FieldDesc kApnName[] = {Field("ApnName", Kind::Text).Attr(Role::Plain).NullText()};
constexpr FieldDesc kIpv4Addr[] = {Field("Ipv4AddrPref", Kind::Ipv4).Attr(Role::Plain)};
constexpr FieldDesc kAuthPref[] = {
    Field("AuthPref", Kind::U8).Attr(Role::Plain).Accept({1, 3})
        .Invalid("Invalid Authenication Preference '", "Valid preference values are 1, 2 and 3.")};
constexpr FieldDesc kUsername[] = {Field("Username", Kind::Text).Attr(Role::Plain).NullText().MaxText(255)};
// Secret makes Print show a mask in place of the text and makes Pack record where the bytes lie in
// the packed message.
constexpr FieldDesc kPassword[] = {
    Field("Password", Kind::Text).Attr(Role::Plain).NullText().MaxText(255).Secret()};

// Pack and Print follow the order of this table, not the type numbers, so 0x30 and 0x31 go out
// ahead of 0x10.
constexpr TlvDesc kTlvs[] = {
    {.type = 0x30, .title = "Technology Preference", .fields = kTechPref},
    {.type = 0x31, .title = "3GPP Configured Profile Id", .fields = kProfileId},
    {.type = 0x10, .title = "Primary DNS Preference", .fields = kPrimaryDns},
    {.type = 0x11, .title = "Secondary DNS Preference", .fields = kSecondaryDns},
    {.type = 0x12, .title = "Primary NBNS Preference", .fields = kPrimaryNbns},
    {.type = 0x13, .title = "Secondary NBNS Preference", .fields = kSecondaryNbns},
    {.type = 0x14, .title = "APN Name", .fields = kApnName},
    {.type = 0x15, .title = "IPv4 Address Preference", .fields = kIpv4Addr},
    {.type = 0x16, .title = "Authentication Preference", .fields = kAuthPref},
    {.type = 0x17, .title = "Username", .fields = kUsername},
    {.type = 0x18, .title = "Password", .fields = kPassword},
};

MessageRegistrar<QMI_WDS_START_NETWORK_INTERFACE_REQ> s_byName("QMI_WDS_START_NETWORK_INTERFACE_REQ");
MessageRegistrar<QMI_WDS_START_NETWORK_INTERFACE_REQ> s_byKey(QMI_WDS_START_NETWORK_INTERFACE_REQ::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_WDS_START_NETWORK_INTERFACE_REQ::kDesc{
    .name = "QMI_WDS_START_NETWORK_INTERFACE_REQ",
    .printName = "QMI_WDS_START_NETWORK_INTERFACE_REQ",
    .service = 1,
    .messageId = 0x0020,
    .controlFlags = 0,
    .tlvs = kTlvs,
};
