// Every byte vector of the catalogue, packed from its text form and unpacked
// from received bytes, as tables.
#include <gtest/gtest.h>

#include "qmi/messages/QMI_DMS_GET_DEVICE_CAP_RSP.h"
#include "qmi/messages/QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP.h"
#include "qmi/messages/QMI_DMS_SET_EVENT_REPORT_REQ.h"
#include "qmi/messages/QMI_NAS_GET_SERVING_SYSTEM_RSP.h"
#include "qmi/messages/QMI_NAS_GET_SIGNAL_STRENGTH_RSP.h"
#include "qmi/messages/QMI_WDS_DELETE_PROFILE_REQ.h"
#include "qmi/messages/QMI_WDS_EVENT_REPORT_IND.h"
#include "qmi/messages/QMI_WDS_GET_PROFILE_LIST_RSP.h"
#include "qmi/messages/QMI_WDS_GET_PROFILE_SETTINGS_RSP.h"
#include "qmi/messages/QMI_WDS_PKT_SRVC_STATUS_IND.h"
#include "qmi/messages/QMI_WDS_START_NETWORK_INTERFACE_RSP.h"
#include "qmi/messages/tests/CatalogueHelpers.h"
#include "qmi/messages/tests/Fixtures.h"

using namespace cattest;

// Drives the fixture tables through the message factory both ways: request texts are built and
// their packed bytes compared, received bytes are unpacked and their printed form compared. Both
// ways also require an empty report, so a case that succeeds with a warning still fails. The
// getter tests then pick single fixtures by description and read typed fields, including the start
// values of fields that did not arrive. As casts without a check, so a description must lead to a
// fixture of the class named in the cast.
TEST(CatalogueBytes, RequestsPackToTheirBytes) {
  for (const auto& c : RequestCases()) {
    SCOPED_TRACE(std::string(c.name) + " {" + c.attributes + "}");
    qmitest::ReportCollector reports;
    auto m = Build(c.name, c.attributes);
    ASSERT_TRUE(m) << reports.AllText();
    // The transaction id is zeroed for this comparison, so the fixture bytes must hold 00 00 at
    // offsets 1 and 2; the id has its own checks below.
    EXPECT_EQ(Hex(PackedNoTxId(*m)), Hex(c.bytes));
    // Seven header bytes come before the TLVs: flags, two of transaction id, two of message id,
    // two of length. A 14-byte message therefore states 7.
    EXPECT_EQ(m->GetTlvLength(), c.bytes.size() - 7);
    EXPECT_NE(m->GetTransactionId(), 0);
    Bytes packed = Packed(*m);
    EXPECT_EQ(packed[1] | packed[2] << 8, m->GetTransactionId());
    EXPECT_EQ(reports.AllText(), "");
  }
}

TEST(CatalogueBytes, ReceivedMessagesUnpackAndPrint) {
  for (const auto& c : ReceivedCases()) {
    SCOPED_TRACE(c.what);
    // Tests the fixture before the unpacker: bytes 5 and 6 are the length, low byte first. A
    // mistyped fixture ends the test here and is not mistaken for an unpacking error.
    ASSERT_EQ(c.bytes.size() - 7, size_t(c.bytes[5] | c.bytes[6] << 8)) << "fixture's own length";
    qmitest::ReportCollector reports;
    auto m = Receive(c.service, c.bytes);
    ASSERT_TRUE(m) << reports.AllText();
    EXPECT_EQ(Printed(*m), c.printed);
    EXPECT_EQ(m->GetTransactionId(), c.bytes[1] | c.bytes[2] << 8);
    EXPECT_EQ(Hex(Packed(*m)), Hex(c.bytes)) << "the message keeps a copy of its buffer";
    EXPECT_EQ(reports.AllText(), "");
  }
}

TEST(CatalogueBytes, GettersReadTheReceivedFields) {
  const auto& cases = ReceivedCases();
  auto find = [&](const char* what) {
    for (const auto& c : cases)
      if (std::string(c.what) == what) return Receive(c.service, c.bytes);
    // Reached when no description matches exactly. The type is spelled out because both returns
    // must agree for the lambda's return type to be deduced.
    return RefPtr<QmiMessage>();
  };
  auto cap = As<QMI_DMS_GET_DEVICE_CAP_RSP>(find("device capabilities, two radio interfaces"));
  EXPECT_EQ(cap->GetMaxTxChannelRate(), 24000000u);
  EXPECT_EQ(cap->GetMaxRxChannelRate(), 12000000u);
  EXPECT_EQ(cap->GetSimCapability(), 2);
  EXPECT_EQ(cap->GetResultCode(), 0);

  auto serial = As<QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP>(find("serial numbers, IMEI only"));
  EXPECT_FALSE(serial->HasEsn());
  EXPECT_TRUE(serial->HasImei());
  EXPECT_FALSE(serial->HasMeid());
  EXPECT_EQ(serial->GetEsn(), "");
  EXPECT_EQ(serial->GetImei(), "356938035643809");

  auto signal = As<QMI_NAS_GET_SIGNAL_STRENGTH_RSP>(find("signal strength"));
  EXPECT_EQ(signal->GetSignalStrength(), -75);
  EXPECT_EQ(signal->GetRadioIf(), 5);

  auto serving = As<QMI_NAS_GET_SERVING_SYSTEM_RSP>(find("serving system, registration state 6"));
  EXPECT_EQ(serving->GetCsAttachState(), 1);
  EXPECT_EQ(serving->GetPsAttachState(), 1);

  auto start = As<QMI_WDS_START_NETWORK_INTERFACE_RSP>(find("start network interface"));
  EXPECT_EQ(start->GetPktDataHandle(), 0x12345678u);
  auto failed = As<QMI_WDS_START_NETWORK_INTERFACE_RSP>(
      find("start network interface, failed with a call-end reason"));
  EXPECT_EQ(failed->GetResultCode(), 1);
  // A failed response still unpacks into a message; the result fields carry the failure, while the
  // handle reads as all ones.
  EXPECT_EQ(failed->GetErrorCode(), 14);
  EXPECT_EQ(failed->GetPktDataHandle(), 0xFFFFFFFFu);

  auto status = As<QMI_WDS_PKT_SRVC_STATUS_IND>(
      find("packet service status indication with a call-end reason"));
  EXPECT_EQ(status->GetConnectionStatus(), 1);
  EXPECT_EQ(status->GetReconfigurationRequired(), 0);

  auto report = As<QMI_WDS_EVENT_REPORT_IND>(find("WDS event report indication"));
  EXPECT_TRUE(report->HasTxOkCount());
  EXPECT_FALSE(report->HasTxErrCount());
  // An absent counter reads as its start value, so HasTxErrCount is what tells absence from a real
  // count.
  EXPECT_EQ(report->GetTxErrCount(), 0xFFFFFFFFu);
  EXPECT_EQ(report->GetRxOflCount(), 2u);
  EXPECT_EQ(report->GetCurrentChannelRXRate(), 12000000u);
  EXPECT_EQ(report->GetDataBearerTech(), 4);

  auto list = As<QMI_WDS_GET_PROFILE_LIST_RSP>(find("profile list"));
  EXPECT_TRUE(list->IsProfileListPresent());
  // Must stop the test on a mismatch, since the lines below index entries 0 and 1.
  ASSERT_EQ(list->GetProfileCount(), 2);
  auto entries = list->GetProfileList();
  EXPECT_EQ(entries[0]->GetProfileName(), "home");
  EXPECT_EQ(entries[0]->GetProfileNameLength(), 4);
  EXPECT_EQ(entries[1]->GetProfileIndex(), 2);
  // An entry with an empty name still counts and keeps its place in the list.
  EXPECT_EQ(entries[1]->GetProfileName(), "");

  auto settings = As<QMI_WDS_GET_PROFILE_SETTINGS_RSP>(find("profile settings"));
  EXPECT_TRUE(settings->IsUmtsRequestedQosPresent());
  EXPECT_FALSE(settings->IsUmtsMinimumQosPresent());
  // The requested QoS is present yet reads the same all-ones value as the absent minimum QoS
  // below, so the value alone does not show presence.
  EXPECT_EQ(settings->GetReqMaxSduSize(), 0xFFFFFFFFu);
  EXPECT_EQ(settings->GetMinTrafficClass(), 255);
  EXPECT_EQ(settings->GetMinMaxSduSize(), 0xFFFFFFFFu);
  EXPECT_EQ(settings->GetIpv4AddrPref(), 0x0A000001u);
  // Present but empty differs from absent: the presence test is true although the text has no
  // characters.
  EXPECT_TRUE(settings->IsUsernamePresent());
  EXPECT_EQ(settings->GetUsername(), "");
  EXPECT_EQ(settings->GetApnName(), "internet");
}

TEST(CatalogueBytes, RequestGettersReadTheEcho) {
  auto del = As<QMI_WDS_DELETE_PROFILE_REQ>(Build("QMI_WDS_DELETE_PROFILE_REQ", "ProfileType 0 ProfileIndex 7"));
  // A refused build gives a null reference, which As passes on, so checking after the cast is
  // enough.
  ASSERT_TRUE(del);
  EXPECT_EQ(del->GetProfileType(), 0);
  EXPECT_EQ(del->GetProfileIndex(), 7);
}

// The buffer has length 07 00, then one TLV: type 02, length 04 00 and two zero 16-bit codes, 1 +
// 2 + 4 = 7 bytes.
TEST(CatalogueBytes, SettingsResponseWithOnlyTheResultKeepsStartValues) {
  // A settings response with result 0 and only the result TLV: every test false, every start value.
  auto m = Receive(kWds, {0x02, 0x01, 0x00, 0x2B, 0x00, 0x07, 0x00, 0x02, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00});
  ASSERT_TRUE(m);
  auto s = As<QMI_WDS_GET_PROFILE_SETTINGS_RSP>(m);
  EXPECT_FALSE(s->IsProfileNamePresent());
  EXPECT_FALSE(s->IsAuthPrefPresent());
  // Start values differ by field: 255 here, but 0 for the address below.
  EXPECT_EQ(s->GetPdpType(), 255);
  EXPECT_EQ(s->GetPrimaryDnsIpv4AddrPref(), 0u);
  // Absent TLVs leave no line in the text, and the printed name ends in RESP where the class name
  // ends in RSP.
  EXPECT_EQ(Printed(*m), "QMI_WDS_GET_PROFILE_SETTINGS_RESP\n{\n  ResultCode 0\n  ErrorCode 0\n}\n\n");
}
