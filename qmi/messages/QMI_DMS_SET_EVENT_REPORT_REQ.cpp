/*
 * Describes the DMS request that sets event reporting, with one TLV for the power state mode and
 * one for a pair of battery limits, and registers it. Fields carry their accepted range and error
 * text.
 */
#include "qmi/messages/QMI_DMS_SET_EVENT_REPORT_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kMode[] = {
    Field("PowerStateReportMode", Kind::U8, 255)
        .Attr(Role::Plain)
        .Accept({0, 1})
        .Invalid("Invalid Power State Reporting Mode '", "Valid mode values are 0 and 1."),
};
// Next and Follows link the two limits by field name, so a rename must change those strings too.
// For either limit 1 and 100 are accepted, 0 and 101 are not.
constexpr FieldDesc kLimits[] = {
    Field("BatteryLvlLowerLimit", Kind::U8, 255)
        .Attr(Role::Plain)
        .Next("BatteryLvlUpperLimit")
        .Accept({1, 100})
        .Invalid("Invalid Battery Level Lower Limit '", "Valid limit values are 1 - 100."),
    Field("BatteryLvlUpperLimit", Kind::U8, 255)
        .Follows("BatteryLvlLowerLimit")
        .Accept({1, 100})
        .Invalid("Invalid Battery Level Upper Limit '", "Valid limit values are 1 - 100."),
};

constexpr TlvDesc kTlvs[] = {
    {.type = 0x10, .title = "Power State Reporting Mode", .fields = kMode},
    {.type = 0x11, .title = "Battery Level Report Limits", .fields = kLimits},
};

// Neither TLV is required by itself: a request with just 0x11 meets the check, an empty one does
// not.
constexpr uint8_t kAnyOf[] = {0x10, 0x11};
constexpr CheckDesc kChecks[] = {{CheckOp::AtLeastOne, 0, kAnyOf}};

MessageRegistrar<QMI_DMS_SET_EVENT_REPORT_REQ> s_byName("QMI_DMS_SET_EVENT_REPORT_REQ");
MessageRegistrar<QMI_DMS_SET_EVENT_REPORT_REQ> s_byKey(QMI_DMS_SET_EVENT_REPORT_REQ::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_DMS_SET_EVENT_REPORT_REQ::kDesc{
    .name = "QMI_DMS_SET_EVENT_REPORT_REQ",
    .printName = "QMI_DMS_SET_EVENT_REPORT_REQ",
    .service = 2,
    .messageId = 0x0001,
    .controlFlags = 0,
    .tlvs = kTlvs,
    .checks = kChecks,
};
