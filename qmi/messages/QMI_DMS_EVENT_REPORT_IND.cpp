/*
 * Describes an indication with one two-byte TLV and registers its class by name and by key, so
 * that the shared codec can do the work from the table.
 */
#include "qmi/messages/QMI_DMS_EVENT_REPORT_IND.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

// Both start values, 255, lie outside their checked ranges. The null suffix leaves the value out
// of the first report: 0x1F is 31, above 15, and gives the fixed line alone.
constexpr FieldDesc kPowerState[] = {
    Field("PowerStatus", Kind::U8, 255)
        .Check("Unexpected use of 4 most significant bits in Power Status byte.", nullptr, {0, 15}),
    Field("BatteryLvl", Kind::U8, 255)
        .Check("Valid Battery Level values are 0 - 100 , unpacked value is ", " .", {0, 100}),
};

constexpr TlvDesc kTlvs[] = {
    {.type = 0x10, .title = "Power State", .fields = kPowerState, .fixedLength = 2,
     .lengthLine = "Expected Power State length is 2 bytes, unpacked length is "},
};

// A span in kChecks points at this array, so it needs static storage.
constexpr uint8_t kAnyOf[] = {0x10};
// The total of 5 is one type byte, two length bytes and the two value bytes; a further TLV would
// break it.
constexpr CheckDesc kChecks[] = {{CheckOp::AtLeastOne, 0, kAnyOf}, {CheckOp::FixedTotal, 5}};

// The name here must equal kDesc.name.
MessageRegistrar<QMI_DMS_EVENT_REPORT_IND> s_byName("QMI_DMS_EVENT_REPORT_IND");
// The key is 2 << 24 | 4 << 16 | 1 = 0x02040001.
MessageRegistrar<QMI_DMS_EVENT_REPORT_IND> s_byKey(QMI_DMS_EVENT_REPORT_IND::kDesc.Key());

}  // namespace

// constinit fills the table before any dynamic initialization, so the registrar above can already
// call Key() although it is defined earlier.
constinit const MessageDesc QMI_DMS_EVENT_REPORT_IND::kDesc{
    .name = "QMI_DMS_EVENT_REPORT_IND",
    .printName = "QMI_DMS_EVENT_REPORT_IND",
    .service = 2,
    .messageId = 0x0001,
    .controlFlags = 4,
    .tlvs = kTlvs,
    .checks = kChecks,
};
