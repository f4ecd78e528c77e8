/*
 * Describes response 0x22 of service 1, which carries a result and, on success, one status byte.
 */
#include "qmi/messages/QMI_WDS_GET_PKT_SRVC_STATUS_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kStatus[] = {
    Field("ConnectionStatus", Kind::U8, 255)
        .Check("Valid Connection Status values are 1 - 3 , unpacked value is ", " .", {1, 3})};

// EndCheck::Always makes TLV 0x01 the last one known to the message, so the result has to arrive
// before it; unknown optional TLVs may still follow.
constexpr TlvDesc kTlvs[] = {
    ResultTlv(EndCheck::None),
    {.type = 0x01, .title = "Connection Status", .fields = kStatus, .fixedLength = 1,
     .lengthLine = "Expected Required Parameter length is 1 bytes, unpacked length is ", .end = EndCheck::Always},
};

MessageRegistrar<QMI_WDS_GET_PKT_SRVC_STATUS_RSP> s_byName("QMI_WDS_GET_PKT_SRVC_STATUS_RSP");
MessageRegistrar<QMI_WDS_GET_PKT_SRVC_STATUS_RSP> s_byKey(QMI_WDS_GET_PKT_SRVC_STATUS_RSP::kDesc.Key());

}  // namespace

// On success the TLVs must total 7 + 3 + 1 = 11 bytes, on failure 7.
constinit const MessageDesc QMI_WDS_GET_PKT_SRVC_STATUS_RSP::kDesc{
    .name = "QMI_WDS_GET_PKT_SRVC_STATUS_RSP",
    .printName = "QMI_WDS_GET_PKT_SRVC_STATUS_RESP",
    .service = 1,
    .messageId = 0x0022,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kResultTotal,
    .printOnlyOnSuccess = true,
};
