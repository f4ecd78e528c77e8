/*
 * Describes indication 0x22 of service 1, which reports two status bytes in one mandatory TLV and
 * has no result TLV.
 */
#include "qmi/messages/QMI_WDS_PKT_SRVC_STATUS_IND.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kStatus[] = {
    Field("ConnectionStatus", Kind::U8, 255)
        .Check("Valid Connection Status values are 1 - 3 , unpacked value is ", " .", {1, 3}),
    Field("ReconfigurationRequired", Kind::U8, 255)
        .Check("Valid Reconfiguration Required values are 0 and 1, unpacked value is ", " .", {0, 1}),
};

constexpr TlvDesc kTlvs[] = {
    {.type = 0x01, .title = "Packet Service Status", .fields = kStatus, .fixedLength = 2,
     .lengthLine = "Expected Poacket Service Status length is 2 bytes, unpacked length is ",
     .end = EndCheck::Always},
};

constexpr uint8_t kStatusTlv[] = {0x01};
// 5 is the 3-byte TLV header plus 2 value bytes. The checks run in order, so an indication whose
// header gives length 0 is reported as a wrong length before the Mandatory check is reached.
constexpr CheckDesc kChecks[] = {
    {CheckOp::FixedTotal, 5},
    {.op = CheckOp::Mandatory, .types = kStatusTlv, .text = "Mandatory TLV Packet Service Status is not present."}};

MessageRegistrar<QMI_WDS_PKT_SRVC_STATUS_IND> s_byName("QMI_WDS_PKT_SRVC_STATUS_IND");
MessageRegistrar<QMI_WDS_PKT_SRVC_STATUS_IND> s_byKey(QMI_WDS_PKT_SRVC_STATUS_IND::kDesc.Key());

}  // namespace

// The GET_PKT_SRVC_STATUS response uses the same service and id; controlFlags 4 rather than 2 sets
// this one apart.
constinit const MessageDesc QMI_WDS_PKT_SRVC_STATUS_IND::kDesc{
    .name = "QMI_WDS_PKT_SRVC_STATUS_IND",
    .printName = "QMI_WDS_PKT_SRVC_STATUS_IND",
    .service = 1,
    .messageId = 0x0022,
    .controlFlags = 4,
    .tlvs = kTlvs,
    .checks = kChecks,
};
