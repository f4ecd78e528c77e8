/*
 * Describes the create profile response as a result TLV and an identifier TLV with the type and
 * index of the profile, and registers it by name and by key.
 */
#include "qmi/messages/QMI_WDS_CREATE_PROFILE_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kIdentifier[] = {
    Field("ProfileType", Kind::U8, 255),
    Field("ProfileIndex", Kind::U8, 255),
};

// The length of 2 is the sum of two one-byte fields. lengthLine repeats that number as text, so a
// further field means changing both.
constexpr TlvDesc kTlvs[] = {
    ResultTlv(EndCheck::None),
    {.type = 0x01, .title = "Profile Identifier", .fields = kIdentifier, .fixedLength = 2,
     .lengthLine = "Expected Profile Identifier length is 2 bytes, unpacked length is ", .end = EndCheck::Always},
};

MessageRegistrar<QMI_WDS_CREATE_PROFILE_RSP> s_byName("QMI_WDS_CREATE_PROFILE_RSP");
MessageRegistrar<QMI_WDS_CREATE_PROFILE_RSP> s_byKey(QMI_WDS_CREATE_PROFILE_RSP::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_WDS_CREATE_PROFILE_RSP::kDesc{
    .name = "QMI_WDS_CREATE_PROFILE_RSP",
    .printName = "QMI_WDS_CREATE_PROFILE_RESP",
    .service = 1,
    .messageId = 0x0027,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kResultTotal,
};
