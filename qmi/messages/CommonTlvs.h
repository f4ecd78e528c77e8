// TLV tables that many catalogue messages share: the result TLV of every
// response.
#pragma once

#include "qmi/messages/MessageDesc.h"

namespace qmicat {

inline constexpr FieldDesc kResultFields[] = {
    Field("ResultCode", Kind::U16, 0xFFFF),
    Field("ErrorCode", Kind::U16, 0xFFFF),
};

// The result TLV; `end` says whether it must be the message's last TLV.
constexpr TlvDesc ResultTlv(EndCheck end) {
  return TlvDesc{.type = kResultType,
                 .title = "Result Code",
                 .fields = kResultFields,
                 .fixedLength = 4,
                 .lengthLine = "Expected Result Code length is 4 bytes, unpacked length is ",
                 .end = end,
                 .alwaysPrint = true};
}

inline constexpr CheckDesc kResultTotal[] = {{CheckOp::ResultTotal}};
inline constexpr CheckDesc kResultNonZero7[] = {{CheckOp::ResultNonZero7}};
inline constexpr CheckDesc kFixedTotal7[] = {{CheckOp::FixedTotal, 7}};
inline constexpr TlvDesc kResultOnlyLast[] = {ResultTlv(EndCheck::Always)};

}  // namespace qmicat
