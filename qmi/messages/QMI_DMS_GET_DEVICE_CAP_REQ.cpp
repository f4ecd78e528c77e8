/*
 * Defines a request that carries no TLVs and registers its class by name and by the key 2 << 24 |
 * 0 << 16 | 0x20 = 0x02000020.
 */
#include "qmi/messages/QMI_DMS_GET_DEVICE_CAP_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {


MessageRegistrar<QMI_DMS_GET_DEVICE_CAP_REQ> s_byName("QMI_DMS_GET_DEVICE_CAP_REQ");
MessageRegistrar<QMI_DMS_GET_DEVICE_CAP_REQ> s_byKey(QMI_DMS_GET_DEVICE_CAP_REQ::kDesc.Key());

}  // namespace

// constinit makes the table ready before the registrar above reads its key.
constinit const MessageDesc QMI_DMS_GET_DEVICE_CAP_REQ::kDesc{
    .name = "QMI_DMS_GET_DEVICE_CAP_REQ",
    .printName = "QMI_DMS_GET_DEVICE_CAP_REQ",
    .service = 2,
    .messageId = 0x0020,
    .controlFlags = 0,
    .tlvs = {},
};
