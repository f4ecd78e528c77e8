/*
 * Describes response 0x0000 of service 1, which carries nothing but the result.
 */
#include "qmi/messages/QMI_WDS_RESET_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr const auto& kTlvs = kResultOnlyLast;

MessageRegistrar<QMI_WDS_RESET_RSP> s_byName("QMI_WDS_RESET_RSP");
MessageRegistrar<QMI_WDS_RESET_RSP> s_byKey(QMI_WDS_RESET_RSP::kDesc.Key());

}  // namespace

// The TLVs must total 7 bytes whether the result is success or failure, not counting skipped
// optional ones.
constinit const MessageDesc QMI_WDS_RESET_RSP::kDesc{
    .name = "QMI_WDS_RESET_RSP",
    .printName = "QMI_WDS_RESET_RESP",
    .service = 1,
    .messageId = 0x0000,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kFixedTotal7,
};
