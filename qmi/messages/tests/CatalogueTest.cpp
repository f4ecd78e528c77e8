// The catalogue as a whole: every class registered once by name and once by
// key, and every table consistent with the wire sizes it states.
#include <gtest/gtest.h>

#include "qmi/messages/CatalogueMessage.h"
#include "qmi/messages/tests/CatalogueHelpers.h"
#include "qmi/messages/tests/Fixtures.h"

using namespace cattest;

// Checks the factory's two registration counts, then reaches description tables through messages
// made from the shared fixtures and adds up their field widths. A table is checked only when a
// fixture leads to it, so a new class needs a case there as well as higher counts here.
TEST(Catalogue, RegistersEveryClassByNameAndKey) {
  EXPECT_EQ(MessageFactory::Instance().NameCount(), 53u);
  EXPECT_EQ(MessageFactory::Instance().KeyCount(), 53u);
}

namespace {

size_t Width(qmicat::Kind kind) {
  switch (kind) {
    case qmicat::Kind::U8:
    case qmicat::Kind::S8:
      return 1;
    case qmicat::Kind::U16:
      return 2;
    case qmicat::Kind::U32:
    case qmicat::Kind::Ipv4:
      return 4;
    default:
      // Zero means no fixed width; CheckTable fails such a kind inside a fixed-length TLV.
      return 0;
  }
}

void CheckTable(const qmicat::MessageDesc& desc) {
  SCOPED_TRACE(desc.name);
  // Only the prefix, such as "QMI_WDS_", must agree, because the endings may differ, as RSP and
  // RESP do.
  EXPECT_EQ(std::string(desc.printName).substr(0, 8), std::string(desc.name).substr(0, 8));
  for (const auto& tlv : desc.tlvs) {
    // A negative length marks a TLV of variable size, which has no sum to compare.
    if (tlv.fixedLength < 0) continue;
    size_t sum = 0;
    for (const auto& f : tlv.fields) {
      EXPECT_NE(Width(f.kind), 0u) << "a fixed-length TLV holds only fixed-width fields";
      sum += Width(f.kind);
    }
    EXPECT_EQ(sum, static_cast<size_t>(tlv.fixedLength)) << "TLV " << int{tlv.type};
  }
}

}  // namespace

TEST(Catalogue, FixedLengthsMatchTheFieldsOfEveryTable) {
  for (const auto& c : ReceivedCases()) {
    auto m = Receive(c.service, c.bytes);
    ASSERT_TRUE(m) << c.what;
    CheckTable(static_cast<const CatalogueMessage&>(*m).GetDesc());
  }
  for (const auto& c : RequestCases()) {
    auto m = Build(c.name, c.attributes);
    ASSERT_TRUE(m) << c.name;
    const auto& desc = static_cast<const CatalogueMessage&>(*m).GetDesc();
    CheckTable(desc);
    EXPECT_EQ(desc.Key(), m->GetMessageKey());
  }
}
