/*
 * Describes the NAS request that sets signal strength reporting, with one TLV made of a 0 or 1
 * byte followed by a list of signed limits, and registers it.
 */
#include "qmi/messages/QMI_NAS_SET_EVENT_REPORT_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

// The limits accept the whole signed byte range, so -128 passes and 128 does not. The string given
// to Next must equal the name of the list field.
constexpr FieldDesc kIndicator[] = {
    Field("ReportSigStrength", Kind::U8, 255)
        .Attr(Role::Plain)
        .Next("RangeLimit")
        .Accept({0, 1})
        .Invalid("Invalid Report Signal Strength value '", "Valid values are 0 and 1."),
    Field("RangeLimit", Kind::S8List).Attr(Role::ListItem).Accept({-128, 127}).Signed().Invalid("Invalid Range Limit '"),
};

constexpr TlvDesc kTlvs[] = {
    {.type = 0x10, .title = "Signal Strength Indicator", .fields = kIndicator},
};

// With a single entry, the at-least-one check makes TLV 0x10 required.
constexpr uint8_t kAnyOf[] = {0x10};
constexpr CheckDesc kChecks[] = {{CheckOp::AtLeastOne, 0, kAnyOf}};

MessageRegistrar<QMI_NAS_SET_EVENT_REPORT_REQ> s_byName("QMI_NAS_SET_EVENT_REPORT_REQ");
MessageRegistrar<QMI_NAS_SET_EVENT_REPORT_REQ> s_byKey(QMI_NAS_SET_EVENT_REPORT_REQ::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_NAS_SET_EVENT_REPORT_REQ::kDesc{
    .name = "QMI_NAS_SET_EVENT_REPORT_REQ",
    .printName = "QMI_NAS_SET_EVENT_REPORT_REQ",
    .service = 3,
    .messageId = 0x0002,
    .controlFlags = 0,
    .tlvs = kTlvs,
    .checks = kChecks,
};
