// The serving-system set: the NAS TLVs 0x01 (serving system), 0x10 (roaming
// indicator) and 0x12 (current network) that the serving-system response and
// indication share. The two differ only in the registration states they
// accept: the response also takes 6, the indication 0 to 4 only.
#pragma once

#include <array>
#include <cstddef>

#include "qmi/messages/MessageDesc.h"

namespace qmicat {

#define QMICAT_SERVING_SYSTEM(...)                                                               \
  Field("RegistrationState", Kind::U8, 255)                                                      \
      .Check("Valid Registration State values are 0 - 4 , unpacked value is ", ".", __VA_ARGS__), \
      Field("CsAttachState", Kind::U8, 255)                                                      \
          .Check("Valid CS Attach State values are 0 - 2 , unpacked value is ", ".", {0, 2}),    \
      Field("PsAttachState", Kind::U8, 255)                                                      \
          .Check("Valid PS Attach State values are 0 - 2 , unpacked value is ", ".", {0, 2}),    \
      Field("RegisteredNetwork", Kind::U8, 255)                                                  \
          .Check("Valid Registered Network values are 0 - 2 , unpacked value is ", ".", {0, 2}), \
      Field("RadioIf", Kind::U8List).Check("Valid Radio IF values are 0 - 5 , unpacked value is ", ".", {0, 5})

inline constexpr FieldDesc kServingSystemResponse[] = {QMICAT_SERVING_SYSTEM({0, 4}, {6, 6})};
inline constexpr FieldDesc kServingSystemIndication[] = {QMICAT_SERVING_SYSTEM({0, 4})};

#undef QMICAT_SERVING_SYSTEM

inline constexpr FieldDesc kServingRoaming[] = {Field("RoamingIndicator", Kind::U8, 255)};
inline constexpr FieldDesc kServingCurrentNetwork[] = {
    Field("MobileCountryCode", Kind::U16, 0xFFFF)
        .Check("Valid Mobile Country Code values are 0 - 999 , unpacked value is ", ".", {0, 999}),
    Field("MobileNetworkCode", Kind::U16, 0xFFFF)
        .Check("Valid Mobile Network Code values are 0 - 999 , unpacked value is ", ".", {0, 999}),
    Field("NetworkDesc", Kind::ShortText),
};

// The three TLVs in their order over the serving-system fields of a message.
template <size_t N>
constexpr std::array<TlvDesc, 3> ServingSystemSet(const FieldDesc (&servingSystem)[N]) {
  return {{
      {.type = 0x01, .title = "Serving System", .fields = servingSystem},
      {.type = 0x10, .title = "Roaming Indicator", .fields = kServingRoaming, .fixedLength = 1,
       .lengthLine = "Expected Roaming Indicator length is 1 bytes, unpacked length is "},
      {.type = 0x12, .title = "Current Network", .fields = kServingCurrentNetwork},
  }};
}

inline constexpr auto kServingSystemResponseSet = ServingSystemSet(kServingSystemResponse);
inline constexpr auto kServingSystemIndicationSet = ServingSystemSet(kServingSystemIndication);

}  // namespace qmicat
