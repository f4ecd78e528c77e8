/*
 * Describes a response whose result TLV is joined by up to three text TLVs, one per kind of serial
 * number, and registers it by name and by key. A check asks for at least one of the three.
 */
#include "qmi/messages/QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kEsn[] = {Field("Esn", Kind::Text)};
constexpr FieldDesc kImei[] = {Field("Imei", Kind::Text)};
constexpr FieldDesc kMeid[] = {Field("Meid", Kind::Text)};

constexpr TlvDesc kTlvs[] = {
    ResultTlv(EndCheck::None),
    {.type = 0x10, .title = "ESN", .fields = kEsn},
    {.type = 0x11, .title = "IMEI", .fields = kImei},
    {.type = 0x12, .title = "MEID", .fields = kMeid},
};

// Has to list each serial number type in kTlvs: a response with only 0x11 meets the check, one
// with just the result TLV does not.
constexpr uint8_t kAnyOf[] = {0x10, 0x11, 0x12};
constexpr CheckDesc kChecks[] = {{CheckOp::AtLeastOne, 0, kAnyOf}};

MessageRegistrar<QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP> s_byName("QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP");
MessageRegistrar<QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP> s_byKey(QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP::kDesc{
    .name = "QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP",
    .printName = "QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RESP",
    .service = 2,
    .messageId = 0x0025,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kChecks,
};
