#include "qmi/messages/QMI_NAS_GET_SERVING_SYSTEM_IND.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kServingSystem[] = {
    Field("RegistrationState", Kind::U8, 255)
        .Check("Valid Registration State values are 0 - 4 , unpacked value is ", ".", {0, 4}),
    Field("CsAttachState", Kind::U8, 255)
        .Check("Valid CS Attach State values are 0 - 2 , unpacked value is ", ".", {0, 2}),
    Field("PsAttachState", Kind::U8, 255)
        .Check("Valid PS Attach State values are 0 - 2 , unpacked value is ", ".", {0, 2}),
    Field("RegisteredNetwork", Kind::U8, 255)
        .Check("Valid Registered Network values are 0 - 2 , unpacked value is ", ".", {0, 2}),
    Field("RadioIf", Kind::U8List).Check("Valid Radio IF values are 0 - 5 , unpacked value is ", ".", {0, 5}),
};
constexpr FieldDesc kRoaming[] = {Field("RoamingIndicator", Kind::U8, 255)};
constexpr FieldDesc kCurrentNetwork[] = {
    Field("MobileCountryCode", Kind::U16, 0xFFFF)
        .Check("Valid Mobile Country Code values are 0 - 999 , unpacked value is ", ".", {0, 999}),
    Field("MobileNetworkCode", Kind::U16, 0xFFFF)
        .Check("Valid Mobile Network Code values are 0 - 999 , unpacked value is ", ".", {0, 999}),
    Field("NetworkDesc", Kind::ShortText),
};
#define QMICAT_SERVING_TLVS \
    {.type = 0x01, .title = "Serving System", .fields = kServingSystem}, \
    {.type = 0x10, .title = "Roaming Indicator", .fields = kRoaming, .fixedLength = 1, \
     .lengthLine = "Expected Roaming Indicator length is 1 bytes, unpacked length is "}, \
    {.type = 0x12, .title = "Current Network", .fields = kCurrentNetwork}

constexpr TlvDesc kTlvs[] = {
    QMICAT_SERVING_TLVS,
};

constexpr uint8_t kServing[] = {0x01};
constexpr CheckDesc kChecks[] = {
    {.op = CheckOp::Mandatory, .types = kServing,
     .text = "The following mandatory tlv must be present:\n  Serving System"}};

MessageRegistrar<QMI_NAS_GET_SERVING_SYSTEM_IND> s_byName("QMI_NAS_GET_SERVING_SYSTEM_IND");
MessageRegistrar<QMI_NAS_GET_SERVING_SYSTEM_IND> s_byKey(QMI_NAS_GET_SERVING_SYSTEM_IND::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_NAS_GET_SERVING_SYSTEM_IND::kDesc{
    .name = "QMI_NAS_GET_SERVING_SYSTEM_IND",
    .printName = "QMI_NAS_SERVING_SYSTEM_IND",
    .service = 3,
    .messageId = 0x0024,
    .controlFlags = 4,
    .tlvs = kTlvs,
    .checks = kChecks,
};
