/*
 * Describes the NAS signal strength request, which carries no TLVs, and registers it by name and
 * by key.
 */
#include "qmi/messages/QMI_NAS_GET_SIGNAL_STRENGTH_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {


MessageRegistrar<QMI_NAS_GET_SIGNAL_STRENGTH_REQ> s_byName("QMI_NAS_GET_SIGNAL_STRENGTH_REQ");
// Taking the key from kDesc keeps this registration in step with the descriptor.
MessageRegistrar<QMI_NAS_GET_SIGNAL_STRENGTH_REQ> s_byKey(QMI_NAS_GET_SIGNAL_STRENGTH_REQ::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_NAS_GET_SIGNAL_STRENGTH_REQ::kDesc{
    .name = "QMI_NAS_GET_SIGNAL_STRENGTH_REQ",
    .printName = "QMI_NAS_GET_SIGNAL_STRENGTH_REQ",
    .service = 3,
    .messageId = 0x0020,
    .controlFlags = 0,
    .tlvs = {},
};
