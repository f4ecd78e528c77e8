/*
 * Describes request 0x0021 of service 1, which carries one 32-bit handle in TLV 0x01.
 */
#include "qmi/messages/QMI_WDS_STOP_NETWORK_INTERFACE_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

// No accepted range is set, so any number that fits 32 bits passes, including the top half:
// 4294967295 is stored as 0xFFFFFFFF.
constexpr FieldDesc kHandle[] = {Field("PktDataHandle", Kind::U32).Attr(Role::Plain)};

constexpr TlvDesc kTlvs[] = {
    {.type = 0x01, .title = "Packet Data Handle", .fields = kHandle},
};

MessageRegistrar<QMI_WDS_STOP_NETWORK_INTERFACE_REQ> s_byName("QMI_WDS_STOP_NETWORK_INTERFACE_REQ");
MessageRegistrar<QMI_WDS_STOP_NETWORK_INTERFACE_REQ> s_byKey(QMI_WDS_STOP_NETWORK_INTERFACE_REQ::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_WDS_STOP_NETWORK_INTERFACE_REQ::kDesc{
    .name = "QMI_WDS_STOP_NETWORK_INTERFACE_REQ",
    .printName = "QMI_WDS_STOP_NETWORK_INTERFACE_REQ",
    .service = 1,
    .messageId = 0x0021,
    .controlFlags = 0,
    .tlvs = kTlvs,
    .mandatoryFirst = "PktDataHandle",
};
