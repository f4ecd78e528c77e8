/*
 * Describes the WDS abort request, whose single TLV holds a 16-bit transaction id, and registers
 * it by name and by key.
 */
#include "qmi/messages/QMI_WDS_ABORT_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kTxId[] = {Field("TxId", Kind::U16).Attr(Role::Plain)};

constexpr TlvDesc kTlvs[] = {
    {.type = 0x01, .title = "Transaction Id", .fields = kTxId},
};

MessageRegistrar<QMI_WDS_ABORT_REQ> s_byName("QMI_WDS_ABORT_REQ");
MessageRegistrar<QMI_WDS_ABORT_REQ> s_byKey(QMI_WDS_ABORT_REQ::kDesc.Key());

}  // namespace

// mandatoryFirst repeats the field name from kTxId, so the two strings must be renamed together.
constinit const MessageDesc QMI_WDS_ABORT_REQ::kDesc{
    .name = "QMI_WDS_ABORT_REQ",
    .printName = "QMI_WDS_ABORT_REQ",
    .service = 1,
    .messageId = 0x0002,
    .controlFlags = 0,
    .tlvs = kTlvs,
    .mandatoryFirst = "TxId",
};
