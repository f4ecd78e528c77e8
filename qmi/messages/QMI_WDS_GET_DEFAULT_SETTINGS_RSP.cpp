/*
 * Describes response 0x2C of service 1: a result TLV joined with the shared profile settings, plus
 * one TLV type that must not arrive.
 */
#include "qmi/messages/QMI_WDS_GET_DEFAULT_SETTINGS_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr auto kTlvs = WithFirst(ResultTlv(EndCheck::None), kProfileSettingsResponseSet);
// The password never comes back from the modem: a TLV 0x1c is refused, not skipped.
constexpr uint8_t kRefused[] = {0x1c};

MessageRegistrar<QMI_WDS_GET_DEFAULT_SETTINGS_RSP> s_byName("QMI_WDS_GET_DEFAULT_SETTINGS_RSP");
MessageRegistrar<QMI_WDS_GET_DEFAULT_SETTINGS_RSP> s_byKey(QMI_WDS_GET_DEFAULT_SETTINGS_RSP::kDesc.Key());

}  // namespace

// The message id equals the request's, so controlFlags 2 is what tells the two apart. A non-zero
// result must come alone, as 7 bytes of TLVs.
constinit const MessageDesc QMI_WDS_GET_DEFAULT_SETTINGS_RSP::kDesc{
    .name = "QMI_WDS_GET_DEFAULT_SETTINGS_RSP",
    .printName = "QMI_WDS_GET_DEFAULT_SETTINGS_RESP",
    .service = 1,
    .messageId = 0x002C,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kResultNonZero7,
    .refused = kRefused,
};
