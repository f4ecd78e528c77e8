/*
 * Describes the create profile request by placing a profile identifier TLV before the shared
 * profile settings set, and registers it.
 */
#include "qmi/messages/QMI_WDS_CREATE_PROFILE_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

// Both bounds are 0, which leaves 0 as the one accepted type; 1 already falls outside.
constexpr FieldDesc kIdentifier[] = {
    Field("ProfileType", Kind::U8, 255).Attr(Role::Plain).Accept({0, 0})
        .Invalid("Invalid Profile Type '", "Valid values are 0.")};

constexpr auto kTlvs = WithFirst(
    TlvDesc{.type = 0x01, .title = "Profile Identifier", .fields = kIdentifier}, kProfileSettingsRequestSet);

MessageRegistrar<QMI_WDS_CREATE_PROFILE_REQ> s_byName("QMI_WDS_CREATE_PROFILE_REQ");
MessageRegistrar<QMI_WDS_CREATE_PROFILE_REQ> s_byKey(QMI_WDS_CREATE_PROFILE_REQ::kDesc.Key());

}  // namespace

// mandatoryFirst must match the name of the field inside TLV 0x01.
constinit const MessageDesc QMI_WDS_CREATE_PROFILE_REQ::kDesc{
    .name = "QMI_WDS_CREATE_PROFILE_REQ",
    .printName = "QMI_WDS_CREATE_PROFILE_REQ",
    .service = 1,
    .messageId = 0x0027,
    .controlFlags = 0,
    .tlvs = kTlvs,
    .mandatoryFirst = "ProfileType",
};
