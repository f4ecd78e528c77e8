/*
 * Describes the power state response as a result TLV and a two-byte TLV with a status and a
 * battery level, both range-checked, and registers it by name and by key.
 */
#include "qmi/messages/QMI_DMS_GET_POWER_STATE_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

// The range 0 to 15 keeps the upper four bits clear: 15 is 0x0F and passes, 16 is 0x10 and fails.
// Field order sets the positions 0 and 1 that the getters use.
constexpr FieldDesc kPowerState[] = {
    Field("PowerStatus", Kind::U8, 255)
        .Check("Unexpected use of 4 most significant bits in Power Status byte.", nullptr, {0, 15}),
    Field("BatteryLvl", Kind::U8, 255)
        .Check("Valid Battery Level values are 0 - 100 , unpacked value is ", " .", {0, 100}),
};

constexpr TlvDesc kTlvs[] = {
    ResultTlv(EndCheck::WhenResultIs1),
    {.type = 0x01, .title = "Power State", .fields = kPowerState, .fixedLength = 2,
     .lengthLine = "Expected Power State length is 2 bytes, unpacked length is ", .end = EndCheck::Always},
};

MessageRegistrar<QMI_DMS_GET_POWER_STATE_RSP> s_byName("QMI_DMS_GET_POWER_STATE_RSP");
MessageRegistrar<QMI_DMS_GET_POWER_STATE_RSP> s_byKey(QMI_DMS_GET_POWER_STATE_RSP::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_DMS_GET_POWER_STATE_RSP::kDesc{
    .name = "QMI_DMS_GET_POWER_STATE_RSP",
    .printName = "QMI_DMS_GET_POWER_STATE_RESP",
    .service = 2,
    .messageId = 0x0026,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kResultTotal,
};
