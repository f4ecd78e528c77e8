/*
 * Describes request 0x0000 of service 1, which has no attributes and no TLVs, and registers its
 * class by name and by key.
 */
#include "qmi/messages/QMI_WDS_RESET_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {


MessageRegistrar<QMI_WDS_RESET_REQ> s_byName("QMI_WDS_RESET_REQ");
MessageRegistrar<QMI_WDS_RESET_REQ> s_byKey(QMI_WDS_RESET_REQ::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_WDS_RESET_REQ::kDesc{
    .name = "QMI_WDS_RESET_REQ",
    .printName = "QMI_WDS_RESET_REQ",
    .service = 1,
    .messageId = 0x0000,
    .controlFlags = 0,
    .tlvs = {},
};
