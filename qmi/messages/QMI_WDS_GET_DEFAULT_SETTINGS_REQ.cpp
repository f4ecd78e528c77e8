/*
 * Describes request 0x2C of service 1 as constant tables and registers its class under its name
 * and under its descriptor's key.
 */
#include "qmi/messages/QMI_WDS_GET_DEFAULT_SETTINGS_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kType[] = {Field("ProfileType", Kind::U8, 255).Attr(Role::Plain)};

constexpr TlvDesc kTlvs[] = {
    {.type = 0x01, .title = "Profile Type", .fields = kType},
};

MessageRegistrar<QMI_WDS_GET_DEFAULT_SETTINGS_REQ> s_byName("QMI_WDS_GET_DEFAULT_SETTINGS_REQ");
// kDesc is defined further down, yet Key() can be called here: constinit gives it its value before
// any dynamic initialiser runs.
MessageRegistrar<QMI_WDS_GET_DEFAULT_SETTINGS_REQ> s_byKey(QMI_WDS_GET_DEFAULT_SETTINGS_REQ::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_WDS_GET_DEFAULT_SETTINGS_REQ::kDesc{
    .name = "QMI_WDS_GET_DEFAULT_SETTINGS_REQ",
    .printName = "QMI_WDS_GET_DEFAULT_SETTINGS_REQ",
    .service = 1,
    .messageId = 0x002C,
    .controlFlags = 0,
    .tlvs = kTlvs,
    .mandatoryFirst = "ProfileType",
};
