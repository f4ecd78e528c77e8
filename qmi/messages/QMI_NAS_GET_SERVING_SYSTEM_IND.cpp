/*
 * Describes the serving system indication with a TLV set shared through ServingSystemSet.h, adds a
 * check that TLV 0x01 is present, and registers the class.
 */
#include "qmi/messages/QMI_NAS_GET_SERVING_SYSTEM_IND.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"
#include "qmi/messages/ServingSystemSet.h"

using namespace qmicat;

namespace {

// This is a reference and not a copy, so an edit to the shared set also changes this message.
constexpr const auto& kTlvs = kServingSystemIndicationSet;

constexpr uint8_t kServing[] = {0x01};
constexpr CheckDesc kChecks[] = {
    {.op = CheckOp::Mandatory, .types = kServing,
     .text = "The following mandatory tlv must be present:\n  Serving System"}};

MessageRegistrar<QMI_NAS_GET_SERVING_SYSTEM_IND> s_byName("QMI_NAS_GET_SERVING_SYSTEM_IND");
MessageRegistrar<QMI_NAS_GET_SERVING_SYSTEM_IND> s_byKey(QMI_NAS_GET_SERVING_SYSTEM_IND::kDesc.Key());

}  // namespace

// printName leaves out the GET that name contains, so the two strings are not interchangeable.
constinit const MessageDesc QMI_NAS_GET_SERVING_SYSTEM_IND::kDesc{
    .name = "QMI_NAS_GET_SERVING_SYSTEM_IND",
    .printName = "QMI_NAS_SERVING_SYSTEM_IND",
    .service = 3,
    .messageId = 0x0024,
    .controlFlags = 4,
    .tlvs = kTlvs,
    .checks = kChecks,
};
