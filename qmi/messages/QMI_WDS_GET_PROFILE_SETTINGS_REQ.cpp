/*
 * Describes request 0x2B of service 1, which names one profile by two bytes in TLV 0x01.
 */
#include "qmi/messages/QMI_WDS_GET_PROFILE_SETTINGS_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

// The two attributes form a chain: ApplyAttribute refuses ProfileIndex unless ProfileType was the
// attribute just before it. Their order here is also the byte order inside the TLV.
constexpr FieldDesc kIdentifier[] = {
    Field("ProfileType", Kind::U8, 255).Attr(Role::Plain).Next("ProfileIndex"),
    Field("ProfileIndex", Kind::U8, 255).Follows("ProfileType"),
};

constexpr TlvDesc kTlvs[] = {
    {.type = 0x01, .title = "Profile Identifier", .fields = kIdentifier},
};

MessageRegistrar<QMI_WDS_GET_PROFILE_SETTINGS_REQ> s_byName("QMI_WDS_GET_PROFILE_SETTINGS_REQ");
MessageRegistrar<QMI_WDS_GET_PROFILE_SETTINGS_REQ> s_byKey(QMI_WDS_GET_PROFILE_SETTINGS_REQ::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_WDS_GET_PROFILE_SETTINGS_REQ::kDesc{
    .name = "QMI_WDS_GET_PROFILE_SETTINGS_REQ",
    .printName = "QMI_WDS_GET_PROFILE_SETTINGS_REQ",
    .service = 1,
    .messageId = 0x002B,
    .controlFlags = 0,
    .tlvs = kTlvs,
    .mandatoryFirst = "ProfileType",
};
