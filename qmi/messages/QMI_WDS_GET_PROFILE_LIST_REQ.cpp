/*
 * Describes request 0x2A of service 1, which takes no attributes.
 */
#include "qmi/messages/QMI_WDS_GET_PROFILE_LIST_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {


MessageRegistrar<QMI_WDS_GET_PROFILE_LIST_REQ> s_byName("QMI_WDS_GET_PROFILE_LIST_REQ");
MessageRegistrar<QMI_WDS_GET_PROFILE_LIST_REQ> s_byKey(QMI_WDS_GET_PROFILE_LIST_REQ::kDesc.Key());

}  // namespace

// With an empty table Pack writes just the 7-byte header with a TLV length of 0, and Print writes
// "{}".
constinit const MessageDesc QMI_WDS_GET_PROFILE_LIST_REQ::kDesc{
    .name = "QMI_WDS_GET_PROFILE_LIST_REQ",
    .printName = "QMI_WDS_GET_PROFILE_LIST_REQ",
    .service = 1,
    .messageId = 0x002A,
    .controlFlags = 0,
    .tlvs = {},
};
