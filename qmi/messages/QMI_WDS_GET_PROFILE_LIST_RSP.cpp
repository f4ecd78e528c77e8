/*
 * Describes response 0x2A of service 1, whose TLV 0x01 holds a counted list of profiles, and hands
 * that list out as plain pointers.
 */
#include "qmi/messages/QMI_WDS_GET_PROFILE_LIST_RSP.h"

#include "qmi/framework/MessageRegistrar.h"
#include "qmi/messages/CommonTlvs.h"

using namespace qmicat;

namespace {

constexpr FieldDesc kList[] = {Field("ProfileList", Kind::ProfileEntries)};

constexpr TlvDesc kTlvs[] = {
    ResultTlv(EndCheck::None),
    {.type = 0x01, .title = "Profile List", .fields = kList, .end = EndCheck::Always},
};

constexpr uint8_t kListTlv[] = {0x01};
// A failing response must hold the result TLV alone; onSuccess therefore limits the demand for TLV
// 0x01 to result 0.
constexpr CheckDesc kChecks[] = {
    {CheckOp::ResultNonZero7},
    {.op = CheckOp::Mandatory, .types = kListTlv, .text = "Mandatory TLV, Profile List, is not present.",
     .onSuccess = true}};

MessageRegistrar<QMI_WDS_GET_PROFILE_LIST_RSP> s_byName("QMI_WDS_GET_PROFILE_LIST_RSP");
MessageRegistrar<QMI_WDS_GET_PROFILE_LIST_RSP> s_byKey(QMI_WDS_GET_PROFILE_LIST_RSP::kDesc.Key());

}  // namespace

constinit const MessageDesc QMI_WDS_GET_PROFILE_LIST_RSP::kDesc{
    .name = "QMI_WDS_GET_PROFILE_LIST_RSP",
    .printName = "QMI_WDS_GET_PROFILE_LIST_RESP",
    .service = 1,
    .messageId = 0x002A,
    .controlFlags = 2,
    .tlvs = kTlvs,
    .checks = kChecks,
};

// The pointers are borrowed from unique_ptrs in the stored value, and TlvCodec::Init frees those
// entries. Without a list the vector is empty.
std::vector<ProfileListEntry*> QMI_WDS_GET_PROFILE_LIST_RSP::GetProfileList() const {
  std::vector<ProfileListEntry*> list;
  for (const auto& entry : Value(0x01).entries) list.push_back(entry.get());
  return list;
}
