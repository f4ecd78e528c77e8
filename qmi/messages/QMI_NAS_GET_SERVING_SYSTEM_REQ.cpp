/*
 * Describes the NAS request for the serving system, which declares no TLVs, and registers it.
 */
#include "qmi/messages/QMI_NAS_GET_SERVING_SYSTEM_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {


MessageRegistrar<QMI_NAS_GET_SERVING_SYSTEM_REQ> s_byName("QMI_NAS_GET_SERVING_SYSTEM_REQ");
MessageRegistrar<QMI_NAS_GET_SERVING_SYSTEM_REQ> s_byKey(QMI_NAS_GET_SERVING_SYSTEM_REQ::kDesc.Key());

}  // namespace

// Request, response and indication share service 3 and id 0x0024; their controlFlags are 0, 2 and
// 4.
constinit const MessageDesc QMI_NAS_GET_SERVING_SYSTEM_REQ::kDesc{
    .name = "QMI_NAS_GET_SERVING_SYSTEM_REQ",
    .printName = "QMI_NAS_GET_SERVING_SYSTEM_REQ",
    .service = 3,
    .messageId = 0x0024,
    .controlFlags = 0,
    .tlvs = {},
};
