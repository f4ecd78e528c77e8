/*
 * Describes the channel rate response as a result TLV and one TLV with four 32-bit rates, the
 * current pair before the maximum pair, and registers it by name and by key.
 */
#include "qmi/messages/QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kRates[] = {
    Field("CurrentChannelTXRate", Kind::U32),
    Field("CurrentChannelRXRate", Kind::U32),
    Field("MaxChannelTXRate", Kind::U32),
    Field("MaxChannelRXRate", Kind::U32),
};

// The length of 16 is four fields of 4 bytes; the event report has only the current pair and so
// uses 8.
constexpr TlvDesc kTlvs[] = {
    ResultTlv(EndCheck::None),
    {.type = 0x01, .title = "Channel Rate", .fields = kRates, .fixedLength = 16,
     .lengthLine = "Expected Channel Rate length is 16 bytes, unpacked length is ", .end = EndCheck::Always},
};

MessageRegistrar<QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP> s_byName("QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP");
MessageRegistrar<QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP> s_byKey(QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP::kDesc.Key());

}  // namespace

// printOnlyOnSuccess is set here, as in the manufacturer response, but not in the create profile
// one.
constinit const MessageDesc QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP::kDesc{
    .name = "QMI_WDS_GET_CURRENT_CHANNEL_RATE_RSP",
    .printName = "QMI_WDS_GET_CURRENT_CHANNEL_RATE_RESP",
    .service = 1,
    .messageId = 0x0023,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kResultTotal,
    .printOnlyOnSuccess = true,
};
