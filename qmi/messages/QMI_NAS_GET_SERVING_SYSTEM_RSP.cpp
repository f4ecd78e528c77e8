/*
 * Describes the serving system response by putting a result TLV ahead of a shared TLV set, and
 * registers it by name and by key.
 */
#include "qmi/messages/QMI_NAS_GET_SERVING_SYSTEM_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"
#include "qmi/messages/ServingSystemSet.h"

using namespace qmicat;

namespace {

// Plain auto makes kTlvs an object of its own, whereas the indication only refers to its shared
// set.
constexpr auto kTlvs = WithFirst(ResultTlv(EndCheck::WhenResultIs1), kServingSystemResponseSet);

MessageRegistrar<QMI_NAS_GET_SERVING_SYSTEM_RSP> s_byName("QMI_NAS_GET_SERVING_SYSTEM_RSP");
MessageRegistrar<QMI_NAS_GET_SERVING_SYSTEM_RSP> s_byKey(QMI_NAS_GET_SERVING_SYSTEM_RSP::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_NAS_GET_SERVING_SYSTEM_RSP::kDesc{
    .name = "QMI_NAS_GET_SERVING_SYSTEM_RSP",
    .printName = "QMI_NAS_GET_SERVING_SYSTEM_RESP",
    .service = 3,
    .messageId = 0x0024,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kResultNonZero7,
};
