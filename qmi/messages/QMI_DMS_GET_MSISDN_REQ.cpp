/*
 * Describes DMS request 0x24, which declares no TLVs, and registers it for lookup by name and by
 * key.
 */
#include "qmi/messages/QMI_DMS_GET_MSISDN_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {


MessageRegistrar<QMI_DMS_GET_MSISDN_REQ> s_byName("QMI_DMS_GET_MSISDN_REQ");
MessageRegistrar<QMI_DMS_GET_MSISDN_REQ> s_byKey(QMI_DMS_GET_MSISDN_REQ::kDesc.Key());

}  // namespace

// The response uses the same id, 0x24; controlFlags 0 is the value used for requests.
constinit const MessageDesc QMI_DMS_GET_MSISDN_REQ::kDesc{
    .name = "QMI_DMS_GET_MSISDN_REQ",
    .printName = "QMI_DMS_GET_MSISDN_REQ",
    .service = 2,
    .messageId = 0x0024,
    .controlFlags = 0,
    .tlvs = {},
};
