/*
 * Describes request 0x0001 of service 1, which switches three kinds of report through three
 * optional TLVs. The tables give the accepted values and the texts for refused ones, and one check
 * demands that the request is not empty.
 */
#include "qmi/messages/QMI_WDS_SET_EVENT_REPORT_REQ.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kChannelRate[] = {
    Field("ReportChannelRate", Kind::U8, 255).Attr(Role::Plain).Accept({0, 1})
        .Invalid("Invalid Channel Rate Indicator Mode '", "Valid mode values are 0 and 1.")};
// StatsMask is accepted only directly after StatsPeriod, and both go out in one TLV of 1 + 4 = 5
// value bytes. A mask of 64 is refused, since it lies outside 0 to 63.
constexpr FieldDesc kStats[] = {
    Field("StatsPeriod", Kind::U8, 255).Attr(Role::Plain).Next("StatsMask").Accept({0, 255})
        .Invalid("Invalid Stats Period value '"),
    Field("StatsMask", Kind::U32, 0xFFFFFFFF).Follows("StatsPeriod").Accept({0, 63})
        .Invalid("Invalid Stats Mask '", "Valid mask values are 0 - 63."),
};
constexpr FieldDesc kBearer[] = {
    Field("ReportDataBearerTech", Kind::U8, 255).Attr(Role::Plain).Accept({0, 1})
        .Invalid("Invalid Data Bearer Technology Indicator Mode '", "Valid mode values are 0 and 1.")};

constexpr TlvDesc kTlvs[] = {
    {.type = 0x10, .title = "Current Channel Rate Indicator", .fields = kChannelRate},
    {.type = 0x11, .title = "Transfer Statistics Indicator", .fields = kStats},
    {.type = 0x12, .title = "Current Data Bearer Technology Indicator", .fields = kBearer},
};

constexpr uint8_t kAnyOf[] = {0x10, 0x11, 0x12};
// Each TLV is optional, but CheckRequest fails when none of the three was set and lists their
// titles in its report.
constexpr CheckDesc kChecks[] = {{CheckOp::AtLeastOne, 0, kAnyOf}};

MessageRegistrar<QMI_WDS_SET_EVENT_REPORT_REQ> s_byName("QMI_WDS_SET_EVENT_REPORT_REQ");
MessageRegistrar<QMI_WDS_SET_EVENT_REPORT_REQ> s_byKey(QMI_WDS_SET_EVENT_REPORT_REQ::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_WDS_SET_EVENT_REPORT_REQ::kDesc{
    .name = "QMI_WDS_SET_EVENT_REPORT_REQ",
    .printName = "QMI_WDS_SET_EVENT_REPORT_REQ",
    .service = 1,
    .messageId = 0x0001,
    .controlFlags = 0,
    .tlvs = kTlvs,
    .checks = kChecks,
};
