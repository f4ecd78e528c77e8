/*
 * Lays out the device revision response as a result TLV plus a text TLV of type 0x01, and
 * registers the class by name and by key.
 */
#include "qmi/messages/QMI_DMS_GET_DEVICE_REV_ID_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kText[] = {Field("DeviceRevId", Kind::Text)};

// The text entry sets no fixedLength, unlike TLVs made of numbers. The getter in the header looks
// the text up by type 0x01, so the two must agree.
constexpr TlvDesc kTlvs[] = {
    ResultTlv(EndCheck::None),
    {.type = 0x01, .title = "Device Revision Id", .fields = kText, .end = EndCheck::Always},
};

MessageRegistrar<QMI_DMS_GET_DEVICE_REV_ID_RSP> s_byName("QMI_DMS_GET_DEVICE_REV_ID_RSP");
MessageRegistrar<QMI_DMS_GET_DEVICE_REV_ID_RSP> s_byKey(QMI_DMS_GET_DEVICE_REV_ID_RSP::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_DMS_GET_DEVICE_REV_ID_RSP::kDesc{
    .name = "QMI_DMS_GET_DEVICE_REV_ID_RSP",
    .printName = "QMI_DMS_GET_DEVICE_REV_ID_RESP",
    .service = 2,
    .messageId = 0x0023,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kResultTotal,
    .printOnlyOnSuccess = true,
};
