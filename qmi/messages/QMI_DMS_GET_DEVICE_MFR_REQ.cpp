/*
 * Describes a DMS request that has no TLVs and registers it under its name and its key.
 */
#include "qmi/messages/QMI_DMS_GET_DEVICE_MFR_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {


MessageRegistrar<QMI_DMS_GET_DEVICE_MFR_REQ> s_byName("QMI_DMS_GET_DEVICE_MFR_REQ");
// Reading kDesc ahead of its definition below works because constinit forces compile-time
// initialisation.
MessageRegistrar<QMI_DMS_GET_DEVICE_MFR_REQ> s_byKey(QMI_DMS_GET_DEVICE_MFR_REQ::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_DMS_GET_DEVICE_MFR_REQ::kDesc{
    .name = "QMI_DMS_GET_DEVICE_MFR_REQ",
    .printName = "QMI_DMS_GET_DEVICE_MFR_REQ",
    .service = 2,
    .messageId = 0x0021,
    .controlFlags = 0,
    .tlvs = {},
};
