/*
 * Describes the answer to the device capability request, a result TLV followed by the
 * capabilities, and registers its class by name and key. The message id equals the request's;
 * controlFlags 2 makes the key differ, 0x02020020.
 */
#include "qmi/messages/QMI_DMS_GET_DEVICE_CAP_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

// The order is the wire order, and GetRadioIfs relies on RadioIf being field 4. Without list items
// the value takes 4 + 4 + 1 + 1 + 1 = 11 bytes, the last being the count; two items make 13.
constexpr FieldDesc kCapabilities[] = {
    Field("MaxTxChannelRate", Kind::U32),
    Field("MaxRxChannelRate", Kind::U32),
    Field("ServiceCapability", Kind::U8, 255)
        .Check("Valid Service Capability values are 1 - 4 , unpacked value is ", " .", {1, 4}),
    Field("SimCapability", Kind::U8, 255)
        .Check("Valid Sim Capability values are 1 and 2, unpacked value is ", " .", {1, 2}),
    Field("RadioIf", Kind::U8List),
};

// The capabilities must come last, so the end check sits on them and not on the result. Their
// length varies with the list, hence no fixedLength.
constexpr TlvDesc kTlvs[] = {
    ResultTlv(EndCheck::None),
    {.type = 0x01, .title = "Device Capabilities", .fields = kCapabilities, .end = EndCheck::Always,
     .contentPrefix = "Expected Device Capabilities length is 4 ",
     .contentMiddle = "bytes, unpacked length is "},
};

MessageRegistrar<QMI_DMS_GET_DEVICE_CAP_RSP> s_byName("QMI_DMS_GET_DEVICE_CAP_RSP");
MessageRegistrar<QMI_DMS_GET_DEVICE_CAP_RSP> s_byKey(QMI_DMS_GET_DEVICE_CAP_RSP::kDesc.Key());

}  // namespace

// printName ends in RESP while the registered name ends in RSP; lookups need the latter.
constinit const MessageDesc QMI_DMS_GET_DEVICE_CAP_RSP::kDesc{
    .name = "QMI_DMS_GET_DEVICE_CAP_RSP",
    .printName = "QMI_DMS_GET_DEVICE_CAP_RESP",
    .service = 2,
    .messageId = 0x0020,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kResultTotal,
    .printOnlyOnSuccess = true,
};

// Returns a new vector, so the caller may keep it after the message is gone.
std::vector<uint8_t> QMI_DMS_GET_DEVICE_CAP_RSP::GetRadioIfs() const {
  // Each item came from one byte of a U8List, so narrowing to uint8_t keeps its value.
  const auto& items = Value(0x01, 4).items;
  return std::vector<uint8_t>(items.begin(), items.end());
}
