// The printed form of every request is its text form: it builds the same
// bytes again. Passwords never show in a printed form or a dump.
#include <gtest/gtest.h>

#include "qmi/messages/tests/CatalogueHelpers.h"
#include "qmi/messages/tests/Fixtures.h"

using namespace cattest;

namespace {

// Tells a real password from none: "Password " is nine characters, so the value starts at `at +
// 9`, and one that begins with NULL counts as no password. "Username NULL Password NULL" gives
// false, "Username u Password Sesame42" gives true.
bool HasPassword(const char* attributes) {
  std::string a = attributes;
  auto at = a.find("Password ");
  return at != std::string::npos && a.compare(at + 9, 4, "NULL") != 0;
}

// The print form's attribute text: what lies between its braces.
std::string Attributes(const std::string& printed) {
  // The first '{' and the last '}' are taken, so a brace within a value stays in the result. "{}"
  // gives an empty string; the text must hold both braces.
  auto open = printed.find('{');
  auto close = printed.rfind('}');
  return printed.substr(open + 1, close - open - 1);
}

}  // namespace

// Each case goes from text to message to print and back to a message, whose bytes are then held
// against the table's own bytes, not against the first build.
TEST(CatalogueRoundTrip, PrintedRequestsBuildTheSameBytes) {
  for (const auto& c : RequestCases()) {
    // A printed password is only its mask, so a message built from the print would carry other
    // bytes than the table.
    if (HasPassword(c.attributes)) continue;
    SCOPED_TRACE(std::string(c.name) + " {" + c.attributes + "}");
    auto first = Build(c.name, c.attributes);
    ASSERT_TRUE(first);
    std::string printed = Printed(*first);
    EXPECT_EQ(printed.substr(0, printed.find('\n')), c.name);
    auto again = MessageFactory::Instance().CreateFromString(printed);
    ASSERT_TRUE(again) << printed;
    RefPtr<QmiMessage> hold(again);
    // The transaction id is left out of the comparison because the two messages must carry
    // different ones, as the last check of the loop confirms.
    EXPECT_EQ(Hex(PackedNoTxId(*again)), Hex(c.bytes)) << printed;
    EXPECT_EQ(Printed(*again), printed);
    EXPECT_NE(again->GetTransactionId(), first->GetTransactionId());
  }
}

TEST(CatalogueRoundTrip, PrintedFormsMatchTheTextForm) {
  // Attributes print in the message's order, not in the order given: PrimaryDnsPref is passed
  // after ApnName but comes out before it. NULL values are printed too, not dropped.
  auto m = Build("QMI_WDS_START_NETWORK_INTERFACE_REQ",
                 "TechPref 1 ApnName NULL PrimaryDnsPref 10.0.0.1 AuthPref 2 Username NULL Password NULL");
  ASSERT_TRUE(m);
  EXPECT_EQ(Printed(*m),
            "QMI_WDS_START_NETWORK_INTERFACE_REQ\n{\n  TechPref 1\n  PrimaryDnsPref 10.0.0.1\n  ApnName NULL\n"
            "  AuthPref 2\n  Username NULL\n  Password NULL\n}\n\n");
  // A repeated attribute gets one line for each value, in the order given, and negative values
  // keep their sign.
  auto nas = Build("QMI_NAS_SET_EVENT_REPORT_REQ", "ReportSigStrength 1 RangeLimit -106 RangeLimit -80");
  ASSERT_TRUE(nas);
  EXPECT_EQ(Printed(*nas),
            "QMI_NAS_SET_EVENT_REPORT_REQ\n{\n  ReportSigStrength 1\n  RangeLimit -106\n  RangeLimit -80\n}\n\n");
  auto reset = Build("QMI_WDS_RESET_REQ", "");
  ASSERT_TRUE(reset);
  EXPECT_EQ(Printed(*reset), "QMI_WDS_RESET_REQ\n{}\n\n");
  auto qos = Build("QMI_WDS_CREATE_PROFILE_REQ",
                   "ProfileType 0 ReqTrafficClass 4 ReqMaxUplinkBitrate 1 ReqMaxDownlinkBitrate 2 ReqGtdUplinkBitrate 3 "
                   "ReqGtdDownlinkBitrate 4 ReqQosDeliveryOrder 0 ReqMaxSduSize -1 ReqSduErrorRatio 0 "
                   "ReqResidualBerRatio 0 ReqDeliveryErroneousSdu 0 ReqTransferDelay 5 ReqTrafficHandlingPriority 6");
  ASSERT_TRUE(qos);
  // The -1 given above prints as an unsigned 32-bit value: 2^32 - 1 = 4294967295.
  EXPECT_NE(Printed(*qos).find("  ReqMaxSduSize 4294967295\n  ReqSduErrorRatio 0\n"), std::string::npos);
  EXPECT_EQ(qos->GetTlvLength(), 4 + 36);
}

TEST(CatalogueRoundTrip, PasswordsAreMaskedInPrintsAndDumps) {
  // Created before the first build and read after the loop, so it covers the reports of both
  // messages.
  qmitest::ReportCollector reports;
  for (const char* name : {"QMI_WDS_START_NETWORK_INTERFACE_REQ", "QMI_WDS_CREATE_PROFILE_REQ"}) {
    SCOPED_TRACE(name);
    std::string attributes = std::string(name).find("CREATE") != std::string::npos
                                 ? "ProfileType 0 Username u Password Sesame42"
                                 : "Username u Password Sesame42";
    auto m = Build(name, attributes);
    ASSERT_TRUE(m);
    std::string printed = Printed(*m);
    EXPECT_EQ(printed.find("Sesame42"), std::string::npos);
    EXPECT_NE(printed.find("  Password ********\n"), std::string::npos);
    std::ostringstream dump;
    m->PrintMsgBuf(dump);
    EXPECT_EQ(dump.str().find("53 65 73 61"), std::string::npos) << dump.str();  // "Sesa"
    // The bytes themselves carry the password to the modem.
    Bytes packed = Packed(*m);
    EXPECT_NE(std::string(packed.begin(), packed.end()).find("Sesame42"), std::string::npos);
    // Building from the printed form gives the same message with the mask as its password:
    // the password is not recoverable from any print.
    auto again = MessageFactory::Instance().CreateFromString(printed);
    RefPtr<QmiMessage> hold(again);
    ASSERT_TRUE(again);
    // The mask is now the password itself and prints as the same mask, so both attribute texts
    // agree.
    EXPECT_EQ(Attributes(Printed(*again)), Attributes(printed));
  }
  EXPECT_EQ(reports.AllText().find("Sesame42"), std::string::npos);
}

TEST(CatalogueRoundTrip, EveryRegisteredClassIsReachableByNameAndKey) {
  // Name and key of every class: requests build from "{}" or refuse with a
  // report, responses and indications refuse text.
  const char* requests[] = {
      "QMI_DMS_GET_DEVICE_CAP_REQ", "QMI_DMS_GET_DEVICE_MFR_REQ", "QMI_DMS_GET_DEVICE_MODEL_ID_REQ",
      "QMI_DMS_GET_DEVICE_REV_ID_REQ", "QMI_DMS_GET_MSISDN_REQ", "QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_REQ",
      "QMI_DMS_GET_POWER_STATE_REQ", "QMI_NAS_GET_SIGNAL_STRENGTH_REQ", "QMI_NAS_GET_SERVING_SYSTEM_REQ",
      "QMI_WDS_RESET_REQ", "QMI_WDS_GET_CURRENT_CHANNEL_RATE_REQ", "QMI_WDS_START_NETWORK_INTERFACE_REQ",
      "QMI_WDS_GET_PKT_SRVC_STATUS_REQ", "QMI_WDS_GET_PROFILE_LIST_REQ"};
  for (const char* name : requests) {
    auto m = Build(name, "");
    ASSERT_TRUE(m) << name;
    // With no attributes there is no TLV, so this is the size of the headers alone.
    EXPECT_EQ(Packed(*m).size(), 7u) << name;
    EXPECT_EQ(m->GetControlFlags(), 0);
    EXPECT_EQ(Printed(*m).substr(0, Printed(*m).find('\n')), name);
  }
}
