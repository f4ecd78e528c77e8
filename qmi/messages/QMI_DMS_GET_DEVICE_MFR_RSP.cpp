/*
 * Describes the manufacturer response as a result TLV followed by one text TLV, and registers the
 * class by name and by key.
 */
#include "qmi/messages/QMI_DMS_GET_DEVICE_MFR_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kText[] = {Field("DeviceManufacturer", Kind::Text)};

constexpr TlvDesc kTlvs[] = {
    ResultTlv(EndCheck::None),
    {.type = 0x01, .title = "Device Manufacturer", .fields = kText, .end = EndCheck::Always},
};

MessageRegistrar<QMI_DMS_GET_DEVICE_MFR_RSP> s_byName("QMI_DMS_GET_DEVICE_MFR_RSP");
MessageRegistrar<QMI_DMS_GET_DEVICE_MFR_RSP> s_byKey(QMI_DMS_GET_DEVICE_MFR_RSP::kDesc.Key());

}  // namespace

// Shares service 2 and id 0x0021 with the request; controlFlags is 2 here and 0 there. printName
// ends in RESP, unlike the registered name.
constinit const MessageDesc QMI_DMS_GET_DEVICE_MFR_RSP::kDesc{
    .name = "QMI_DMS_GET_DEVICE_MFR_RSP",
    .printName = "QMI_DMS_GET_DEVICE_MFR_RESP",
    .service = 2,
    .messageId = 0x0021,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kResultTotal,
    .printOnlyOnSuccess = true,
};
