/*
 * Describes response 0x0020 of service 1, which returns a 32-bit handle in TLV 0x01 when the
 * result is success.
 */
#include "qmi/messages/QMI_WDS_START_NETWORK_INTERFACE_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kHandle[] = {Field("PktDataHandle", Kind::U32, 0xFFFFFFFF)};

constexpr TlvDesc kTlvs[] = {
    ResultTlv(EndCheck::None),
    {.type = 0x01, .title = "Packet Data Handle", .fields = kHandle, .fixedLength = 4,
     .lengthLine = "Expected Required Parameter length is 4 bytes, unpacked length is ", .end = EndCheck::Always},
};

MessageRegistrar<QMI_WDS_START_NETWORK_INTERFACE_RSP> s_byName("QMI_WDS_START_NETWORK_INTERFACE_RSP");
MessageRegistrar<QMI_WDS_START_NETWORK_INTERFACE_RSP> s_byKey(QMI_WDS_START_NETWORK_INTERFACE_RSP::kDesc.Key());

}  // namespace

// A successful response must total 7 + 3 + 4 = 14 bytes of TLVs and a failing one 7.
// printOnlyOnSuccess keeps the handle's start value out of the printed form of a failure.
constinit const MessageDesc QMI_WDS_START_NETWORK_INTERFACE_RSP::kDesc{
    .name = "QMI_WDS_START_NETWORK_INTERFACE_RSP",
    .printName = "QMI_WDS_START_NETWORK_INTERFACE_RESP",
    .service = 1,
    .messageId = 0x0020,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kResultTotal,
    .printOnlyOnSuccess = true,
};
