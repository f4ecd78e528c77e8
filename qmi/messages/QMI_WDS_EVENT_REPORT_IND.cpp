/*
 * Describes the WDS event report, an indication built from eight TLVs that may each be absent:
 * packet, error and overflow counters, channel rates and the data bearer technology. Each TLV has
 * a fixed length, and a check asks for at least one of them. The class is registered by name and
 * by key, and its getters find values by the types and field positions set here.
 */
#include "qmi/messages/QMI_WDS_EVENT_REPORT_IND.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

// The third argument, 0xFFFFFFFF, is the largest value a 32-bit counter can hold.
constexpr FieldDesc kTxOk[] = {Field("TxOkCount", Kind::U32, 0xFFFFFFFF)};
constexpr FieldDesc kRxOk[] = {Field("RxOkCount", Kind::U32, 0xFFFFFFFF)};
constexpr FieldDesc kTxErr[] = {Field("TxErrCount", Kind::U32, 0xFFFFFFFF)};
constexpr FieldDesc kRxErr[] = {Field("RxErrCount", Kind::U32, 0xFFFFFFFF)};
constexpr FieldDesc kTxOfl[] = {Field("TxOflCount", Kind::U32, 0xFFFFFFFF)};
constexpr FieldDesc kRxOfl[] = {Field("RxOflCount", Kind::U32, 0xFFFFFFFF)};
// Transmit comes before receive; the getters rely on this order, reading positions 0 and 1 of TLV
// 0x16.
constexpr FieldDesc kRates[] = {
    Field("CurrentChannelTXRate", Kind::U32, 0xFFFFFFFF),
    Field("CurrentChannelRXRate", Kind::U32, 0xFFFFFFFF),
};
// Values 1 and 5 pass the check, while 0 and 6 do not; the 255 given to Field is also outside that
// range.
constexpr FieldDesc kBearer[] = {
    Field("DataBearerTech", Kind::U8, 255)
        .Check("Valid Data Bearer Technology values are 1 - 5 , unpacked value is ", " .", {1, 5})};

// fixedLength follows from the field kinds: 4 for one U32, 8 for the two rates in 0x16, 1 for the
// U8 in 0x17. Each lengthLine spells out the same number, so keep the pair in step.
constexpr TlvDesc kTlvs[] = {
    {.type = 0x10, .title = "TX Packets OK", .fields = kTxOk, .fixedLength = 4,
     .lengthLine = "Expected TX Packets OK length is 4 bytes, unpacked length is "},
    {.type = 0x11, .title = "RX Packets OK", .fields = kRxOk, .fixedLength = 4,
     .lengthLine = "Expected RX Packets OK length is 4 bytes, unpacked length is "},
    {.type = 0x12, .title = "TX Packet Errors", .fields = kTxErr, .fixedLength = 4,
     .lengthLine = "Expected TX Packet Errors length is 4 bytes, unpacked length is "},
    {.type = 0x13, .title = "RX Packet Errors", .fields = kRxErr, .fixedLength = 4,
     .lengthLine = "Expected RX Packet Errors length is 4 bytes, unpacked length is "},
    {.type = 0x14, .title = "TX Overflows", .fields = kTxOfl, .fixedLength = 4,
     .lengthLine = "Expected TX Overflows length is 4 bytes, unpacked length is "},
    {.type = 0x15, .title = "RX Overflows", .fields = kRxOfl, .fixedLength = 4,
     .lengthLine = "Expected RX Overflows length is 4 bytes, unpacked length is "},
    {.type = 0x16, .title = "Channel Rate", .fields = kRates, .fixedLength = 8,
     .lengthLine = "Expected Channel Rate length is 8 bytes, unpacked length is "},
    {.type = 0x17, .title = "Data Bearer Technology", .fields = kBearer, .fixedLength = 1,
     .lengthLine = "Expected Data Bearer Technology length is 1 bytes, unpacked length is "},
};

// Mirrors the types in kTlvs. A TLV added there but not here would not count, and a report with
// only that TLV would fail the check.
constexpr uint8_t kAnyOf[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr CheckDesc kChecks[] = {{CheckOp::AtLeastOne, 0, kAnyOf}};

MessageRegistrar<QMI_WDS_EVENT_REPORT_IND> s_byName("QMI_WDS_EVENT_REPORT_IND");
MessageRegistrar<QMI_WDS_EVENT_REPORT_IND> s_byKey(QMI_WDS_EVENT_REPORT_IND::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_WDS_EVENT_REPORT_IND::kDesc{
    .name = "QMI_WDS_EVENT_REPORT_IND",
    .printName = "QMI_WDS_EVENT_REPORT_IND",
    .service = 1,
    .messageId = 0x0001,
    .controlFlags = 4,
    .tlvs = kTlvs,
    .checks = kChecks,
};
