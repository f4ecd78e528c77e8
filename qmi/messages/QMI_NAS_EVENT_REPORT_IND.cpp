/*
 * Describes the NAS signal strength indication, a single two-byte TLV with a signed strength and a
 * radio interface, and registers it by name and by key.
 */
#include "qmi/messages/QMI_NAS_EVENT_REPORT_IND.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kSignal[] = {
    Field("SignalStrength", Kind::S8, 0xFF),
    Field("RadioIf", Kind::U8, 255).Check("Valid Radio IF values are 0 - 5 , unpacked value is ", " .", {0, 5}),
};

constexpr TlvDesc kTlvs[] = {
    {.type = 0x10, .title = "Signal Strength", .fields = kSignal, .fixedLength = 2,
     .lengthLine = "Expected Signal Strength length is 2 bytes, unpacked length is "},
};

constexpr uint8_t kAnyOf[] = {0x10};
// The total of 5 is one type byte, two length bytes and the two value bytes of TLV 0x10, so adding
// a field or a TLV means changing it.
constexpr CheckDesc kChecks[] = {{CheckOp::AtLeastOne, 0, kAnyOf}, {CheckOp::FixedTotal, 5}};

MessageRegistrar<QMI_NAS_EVENT_REPORT_IND> s_byName("QMI_NAS_EVENT_REPORT_IND");
MessageRegistrar<QMI_NAS_EVENT_REPORT_IND> s_byKey(QMI_NAS_EVENT_REPORT_IND::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_NAS_EVENT_REPORT_IND::kDesc{
    .name = "QMI_NAS_EVENT_REPORT_IND",
    .printName = "QMI_NAS_EVENT_REPORT_IND",
    .service = 3,
    .messageId = 0x0002,
    .controlFlags = 4,
    .tlvs = kTlvs,
    .checks = kChecks,
};
