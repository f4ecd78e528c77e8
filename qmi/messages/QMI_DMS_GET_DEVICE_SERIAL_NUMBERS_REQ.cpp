/*
 * Defines the DMS request for serial numbers, which has no TLVs, and registers it by name and by
 * key.
 */
#include "qmi/messages/QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {


MessageRegistrar<QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ> s_byName("QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ");
MessageRegistrar<QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ> s_byKey(QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ::kDesc.Key());

}  // namespace

// Service 2 and id 0x0025 must stay equal to those of the matching response; controlFlags is what
// differs.
constinit const MessageDesc QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ::kDesc{
    .name = "QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ",
    .printName = "QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ",
    .service = 2,
    .messageId = 0x0025,
    .controlFlags = 0,
    .tlvs = {},
};
