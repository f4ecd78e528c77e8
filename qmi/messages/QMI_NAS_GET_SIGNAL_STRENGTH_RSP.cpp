/*
 * Describes the signal strength response as a result TLV and a two-byte TLV 0x01 holding a signed
 * strength and a radio interface, and registers it by name and by key.
 */
#include "qmi/messages/QMI_NAS_GET_SIGNAL_STRENGTH_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

// The NAS event report indication has the same two fields but carries them in type 0x10. A radio
// interface of 5 passes the check, 6 does not.
constexpr FieldDesc kSignal[] = {
    Field("SignalStrength", Kind::S8, 0xFF),
    Field("RadioIf", Kind::U8, 255).Check("Valid Radio IF values are 0 - 5 , unpacked value is ", " .", {0, 5}),
};

constexpr TlvDesc kTlvs[] = {
    ResultTlv(EndCheck::WhenResultIs1),
    {.type = 0x01, .title = "Signal Strength", .fields = kSignal, .fixedLength = 2,
     .lengthLine = "Expected Signal Strength length is 2 bytes, unpacked length is ", .end = EndCheck::Always},
};

MessageRegistrar<QMI_NAS_GET_SIGNAL_STRENGTH_RSP> s_byName("QMI_NAS_GET_SIGNAL_STRENGTH_RSP");
MessageRegistrar<QMI_NAS_GET_SIGNAL_STRENGTH_RSP> s_byKey(QMI_NAS_GET_SIGNAL_STRENGTH_RSP::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_NAS_GET_SIGNAL_STRENGTH_RSP::kDesc{
    .name = "QMI_NAS_GET_SIGNAL_STRENGTH_RSP",
    .printName = "QMI_NAS_GET_SIGNAL_STRENGTH_RESP",
    .service = 3,
    .messageId = 0x0020,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kResultTotal,
};
