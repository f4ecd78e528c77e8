// The message base class and the factory, driven through small test classes
// registered the way the catalogue registers its own.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "qmi/framework/DeviceAccess.h"
#include "qmi/framework/MessageFactory.h"
#include "qmi/framework/MessageRegistrar.h"
#include "qmi/framework/RefPtr.h"
#include "qmi/framework/tests/ReportCollector.h"
#include "qmi/framework/tests/TestMessages.h"

using namespace qmitest;

namespace {

// These file-scope registrars put each class into the factory before the tests run and take it out
// again when they are destroyed. The request and the response are each registered by name and by
// key, even though a request cannot be unpacked and a response cannot be built from text. That
// lets the failure tests reach the class's own refusal instead of stopping at an unknown name or
// key.
MessageRegistrar<PktStatusReq> regReqName(PktStatusReq::kName);
// The key holds the service in its top byte, the control flags in the next and the message id in
// the low 16 bits, so (1, 0, 0x0022) gives 0x01000022 and the response's (1, 2, 0x0022) gives
// 0x01020022.
MessageRegistrar<PktStatusReq> regReqKey(MakeMessageKey(1, 0, 0x0022));
MessageRegistrar<PktStatusRsp> regRspName(PktStatusRsp::kName);
MessageRegistrar<PktStatusRsp> regRspKey(MakeMessageKey(1, 2, 0x0022));
// The event and start requests need no key, because no test here feeds their bytes to the factory.
MessageRegistrar<EventReportReq> regEvName(EventReportReq::kName);
MessageRegistrar<StartReq> regStartName(StartReq::kName);

// The factory hands back a raw pointer, null on failure, whose count is still 0. The RefPtr takes
// the first reference, so the message is deleted when the last holder drops it.
RefPtr<QmiMessage> FromString(const std::string& text) {
  return RefPtr<QmiMessage>(MessageFactory::Instance().CreateFromString(text));
}

// The service type is not among the message bytes, so it has to be set on the buffer before the
// factory can form the lookup key.
RefPtr<QmiMessage> FromBytes(std::vector<uint8_t> bytes, uint8_t service = 1) {
  MsgBuf buf(bytes.data(), static_cast<int32_t>(bytes.size()));
  buf.SetServiceType(service);
  return RefPtr<QmiMessage>(MessageFactory::Instance().CreateFromMsgBuf(buf));
}

std::string Printed(const QmiMessage& m) {
  std::ostringstream out;
  m.Print(out);
  return out.str();
}

// Gives an empty string when the message has no buffer. The size is passed explicitly because the
// bytes contain zeros, which would otherwise end the string.
std::string Bytes(const QmiMessage& m) {
  const MsgBuf* b = m.GetMsgBuf();
  return b ? std::string(reinterpret_cast<const char*>(b->GetData()), static_cast<size_t>(b->GetSize()))
           : std::string();
}

// First line of the reports a message class makes itself when a build fails; the factory's own
// report starts differently.
const std::string kBuild = "Warning: unable to build message:\n";
const std::string kEvent = std::string(EventReportReq::kName) + "{";

}  // namespace

// The counter is shared by the whole process, so the start value depends on the tests that ran
// before. The walk therefore begins wherever the counter stands.
TEST(TransactionId, RunsFromOneAndWrapsPastZero) {
  const uint16_t first = NextTransactionId();
  uint16_t last = first;
  // Walk the counter to 65535 and see it continue at 1.
  while (last != 65535) {
    const uint16_t next = NextTransactionId();
    ASSERT_EQ(next, static_cast<uint16_t>(last + 1));
    last = next;
  }
  // After 65535 comes 1, so a wrap does not hand out 0.
  EXPECT_EQ(NextTransactionId(), 1);
  EXPECT_EQ(NextTransactionId(), 2);
}

TEST(MessageFactory, BuildsARequestWithoutAttributes) {
  ReportCollector reports;
  // The second text shows that white space around the name and between the braces is ignored, and
  // so is a backspace.
  for (const char* text : {"TEST_WDS_GET_PKT_SRVC_STATUS_REQ{}",
                           " \r\n\tTEST_WDS_GET_PKT_SRVC_STATUS_REQ \n{ \r\n\t\b\v }\n"}) {
    RefPtr<QmiMessage> m = FromString(text);
    ASSERT_FALSE(m.IsNull()) << text;
    const uint16_t tid = m->GetTransactionId();
    EXPECT_NE(tid, 0);
    // Header layout: control flags, transaction id with the low byte first, message id 0x0022
    // likewise, then a TLV length of 0. An id of 0x0102 would appear as 02 01.
    const std::string expected{0x00, char(tid & 0xFF), char(tid >> 8), 0x22, 0x00, 0x00, 0x00};
    EXPECT_EQ(Bytes(*m), expected);
    EXPECT_EQ(m->GetMsgBuf()->GetServiceType(), 1);
    EXPECT_EQ(m->GetMessageKey(), 0x01000022u);
    // One reference, held by m alone: the factory keeps none of its own.
    EXPECT_EQ(m->GetRefCount(), 1);
  }
  EXPECT_EQ(reports.Texts().size(), 0u);
}

TEST(MessageFactory, TextFailuresReportAndGiveNothing) {
  struct Case {
    std::string text;
    std::string report;
  } cases[] = {
      {"TEST_WDS_GET_PKT_SRVC_STATUS_REQ{",
       "Warning: unable to create message from string:\n\nTEST_WDS_GET_PKT_SRVC_STATUS_REQ{\n"
       "Braces ('{}') around the message attributes are missing.\nMessage string disregarded.\n\n"},
      {"  NO_SUCH_MESSAGE \n{}",
       "Warning: unable to create message from string:\n\n  NO_SUCH_MESSAGE \n{}\n\n"
       "The message type, NO_SUCH_MESSAGE, cannot be matched to a known message.\nMessage string disregarded.\n\n"},
      // A "}" before the "{" becomes part of the name.
      {"}TEST_WDS_GET_PKT_SRVC_STATUS_REQ{",
       "Warning: unable to create message from string:\n\n}TEST_WDS_GET_PKT_SRVC_STATUS_REQ{\n\n"
       "The message type, }TEST_WDS_GET_PKT_SRVC_STATUS_REQ, cannot be matched to a known message.\n"
       "Message string disregarded.\n\n"},
      // A response class is never built from text.
      {"TEST_WDS_GET_PKT_SRVC_STATUS_RSP{}",
       "Unable to create message from string:\n\nTEST_WDS_GET_PKT_SRVC_STATUS_RSP{}\nMessage string disregarded.\n\n"},
  };
  for (const auto& c : cases) {
    // A fresh collector per case, created before the call, so the exact comparison sees this
    // case's report and nothing from the one before.
    ReportCollector reports;
    EXPECT_TRUE(FromString(c.text).IsNull()) << c.text;
    EXPECT_EQ(reports.AllText(), c.report) << c.text;
  }
}

TEST(QmiMessage, AttributeTextFailures) {
  struct Case {
    // StatsPeriod makes StatsMask the required next attribute. The first two cases break that by
    // ending the text or naming another attribute, and the third by giving StatsMask with nothing
    // before it. The rest cover a missing value, a name in the wrong case and a value out of
    // range.
    std::string attributes;
    std::string report;  // the class's own report; the factory's failure 3 follows
  } cases[] = {
      {"StatsPeriod 1", kBuild +
                            "Expected attribute 'StatsMask' to follow attribute 'StatsPeriod'.\n"
                            "Reached end of message string.\n\n"},
      {"StatsPeriod 1 ReportChannelRate 1", kBuild +
                                                "Expected attribute 'StatsMask' to follow attribute "
                                                "'StatsPeriod'.\nAttribute found was 'ReportChannelRate'.\n\n"},
      {"StatsMask 5", kBuild +
                          "Expected attribute 'StatsMask' to follow attribute 'StatsPeriod'.\n"
                          "Previous attribute was ''.\n\n"},
      {"ReportChannelRate 1 StatsPeriod", kBuild +
                                              "The message string attribute, StatsPeriod, has no associated "
                                              "value.\n\n"},
      {"reportchannelrate 1", kBuild + "Unknown attribute 'reportchannelrate' found.\n\n"},
      {"ReportChannelRate 7", kBuild + "ReportChannelRate must be 0 or 1.\n\n"},
  };
  for (const auto& c : cases) {
    ReportCollector reports;
    // Taking an id here and another after the build shows how many the build used. From 100 the
    // build takes 101 and the next is 102. From 65534 the build takes 65535 and the next is 1;
    // from 65535 the build takes 1 and the next is 2.
    const uint16_t before = NextTransactionId();
    EXPECT_TRUE(FromString(kEvent + c.attributes + "}").IsNull()) << c.attributes;
    // The failed build still used up one transaction id.
    EXPECT_EQ(NextTransactionId(), before == 65535 ? 2 : (before == 65534 ? 1 : before + 2));
    auto texts = reports.Texts();
    // The class reports the cause first, then the factory reports that no message was made. The
    // count must hold before both entries are indexed.
    ASSERT_EQ(texts.size(), 2u) << c.attributes;
    EXPECT_EQ(texts[0], c.report);
    EXPECT_EQ(texts[1].rfind("Unable to create message from string:\n\n", 0), 0u);
  }
}

TEST(QmiMessage, ExpectedFirstAttributeWithEmptyText) {
  // A class that requires a first attribute, given no attributes at all.
  struct NeedsFirst : EventReportReq {
    // Setting the expectation before the base class parses makes the very first attribute
    // mandatory. With empty text there is no previous attribute to name, hence the shorter report.
    bool BuildFromString(const std::string& a) override {
      expectedNextAttribute_ = "StatsPeriod";
      return QmiMessage::BuildFromString(a);
    }
  };
  ReportCollector reports;
  // The object is on the stack, and a Release down to zero would run delete on it.
  RefCounted<NeedsFirst> m;  // never held by a RefPtr, so never released
  EXPECT_FALSE(m.BuildFromString(""));
  EXPECT_EQ(reports.AllText(), kBuild + "Expected attribute 'StatsPeriod'.\n\n");
}

TEST(QmiMessage, ChainedAttributesPackAndPrintBackToTheSameRequest) {
  // Numbers are read by their prefix: 0x10 is 16 and 010 is octal 8. The TLV length of 12 is 3 + 1
  // for the rate plus 3 + 5 for period and mask, which share one TLV.
  RefPtr<QmiMessage> m = FromString(kEvent + "\n  ReportChannelRate 1\n  StatsPeriod 0x10\n  StatsMask 010\n}");
  ASSERT_FALSE(m.IsNull());
  EXPECT_EQ(m->GetTlvLength(), 12);
  const uint16_t tid = m->GetTransactionId();
  const std::string expected{0x00, char(tid & 0xFF), char(tid >> 8), 0x01, 0x00, 0x0C, 0x00,
                             0x10, 0x01, 0x00, 0x01,                               // ReportChannelRate 1
                             0x11, 0x05, 0x00, 0x10, 0x08, 0x00, 0x00, 0x00};      // period 16, mask 8
  EXPECT_EQ(Bytes(*m), expected);
  const std::string printed = Printed(*m);
  EXPECT_EQ(printed, std::string(EventReportReq::kName) +
                         "\n{\n  ReportChannelRate 1\n  StatsPeriod 16\n  StatsMask 8\n}\n\n");
  // Printed text must be valid input again. The numbers come back in decimal, so their original
  // base is lost but their values are not.
  RefPtr<QmiMessage> again = FromString(printed);
  ASSERT_FALSE(again.IsNull());
  EXPECT_NE(again->GetTransactionId(), tid);
  // The first three bytes are the control flags and the transaction id. The id is new for each
  // build, so the comparison starts behind it.
  EXPECT_EQ(Bytes(*again).substr(3), expected.substr(3));
}

TEST(QmiMessage, ReceivedResponseUnpacksAndPrints) {
  ReportCollector reports;
  // The length of 11 is the result TLV, 3 + 4 bytes, plus the state TLV, 3 + 1. With the 7-byte
  // header that makes 18.
  RefPtr<QmiMessage> m = FromBytes({0x02, 0x05, 0x00, 0x22, 0x00, 0x0B, 0x00, 0x02, 0x04, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x01, 0x01, 0x00, 0x02});
  ASSERT_FALSE(m.IsNull());
  EXPECT_EQ(m->GetMessageKey(), 0x01020022u);
  EXPECT_EQ(m->GetTransactionId(), 5);
  EXPECT_EQ(m->GetTlvLength(), 11);
  // The cast is unchecked; the key compared above is what identifies the class.
  EXPECT_EQ(RefPtrCast<PktStatusRsp>(m)->state, 2);
  EXPECT_EQ(Printed(*m),
            "TEST_WDS_GET_PKT_SRVC_STATUS_RESP\n{\n  ResultCode 0\n  ErrorCode 0\n  ConnectionStatus 2\n}\n\n");
  std::ostringstream dump;
  m->PrintMsgBuf(dump);
  EXPECT_EQ(dump.str().substr(0, 20), "Buffer (18 bytes): \n");
  EXPECT_EQ(reports.Texts().size(), 0u);
}

TEST(MessageFactory, BufferFailuresReportAndGiveNothing) {
  ReportCollector reports;
  // Key without a class: a NAS response with transaction id 26.
  EXPECT_TRUE(FromBytes({0x02, 0x1A, 0x00, 0x4E, 0x00, 0x00, 0x00}, 3).IsNull());
  // The ids are printed in hexadecimal without padding, so transaction id 26 reads 1A.
  EXPECT_EQ(reports.AllText(),
            "Warning: unable to create message from MsgBuf:\n"
            "Buffer (7 bytes): \n0000: 02 1A 00 4E 00 00 00 \n\n"
            "Message buffer cannot be matched to a known message.\n"
            "  Service Type: NAS\n  Control Type: 2\n  Transaction Id: 1A\n  Message Type: 4E\n"
            "Message buffer disregarded.\n\n");
  reports.Clear();
  // A request class never unpacks: the class answers false, the factory reports failure 5.
  EXPECT_TRUE(FromBytes({0x00, 0x01, 0x00, 0x22, 0x00, 0x00, 0x00}).IsNull());
  EXPECT_EQ(reports.AllText(),
            "Unable to create message from MsgBuf:\nBuffer (7 bytes): \n0000: 00 01 00 22 00 00 00 \n\n"
            "Message buffer disregarded.\n\n");
}

TEST(QmiMessage, BadBytesFailTheUnpackWithoutReadingPastTheEnd) {
  const std::string unpack = "Warning: unable to unpack message:\n";
  struct Case {
    // In the third case the result TLV has its type and only one of its two length bytes. Its
    // length then counts as 0 instead of being read beyond the buffer.
    std::vector<uint8_t> bytes;
    std::string report;
  } cases[] = {
      // Unknown TLV type, also as the last TLV.
      {{0x02, 0x05, 0x00, 0x22, 0x00, 0x0A, 0x00, 0x02, 0x04, 0x00, 0, 0, 0, 0, 0x1F, 0x00, 0x00},
       unpack + "Unknown tlv type '0x1f' found.\n\n"},
      // The state TLV claims one byte but the buffer ends.
      {{0x02, 0x05, 0x00, 0x22, 0x00, 0x03, 0x00, 0x01, 0x01, 0x00},
       unpack + "Tlv type '0x1' runs past the end of the message.\n\n"},
      // The result TLV is cut inside its length.
      {{0x02, 0x05, 0x00, 0x22, 0x00, 0x03, 0x00, 0x02, 0x04},
       unpack + "Expected Result Code length is 4 bytes, unpacked length is 0 bytes.\n\n"},
      // Wrong result length.
      {{0x02, 0x05, 0x00, 0x22, 0x00, 0x05, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00},
       unpack + "Expected Result Code length is 4 bytes, unpacked length is 2 bytes.\n\n"},
  };
  for (const auto& c : cases) {
    ReportCollector reports;
    EXPECT_TRUE(FromBytes(c.bytes).IsNull());
    auto texts = reports.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], c.report);
    EXPECT_EQ(texts[1].rfind("Unable to create message from MsgBuf:\n", 0), 0u);
  }
  // Shorter than a header.
  ReportCollector reports;
  // Four bytes cannot hold the 7-byte header, so the factory stops before any class is involved
  // and makes the only report.
  EXPECT_TRUE(FromBytes({0x02, 0x05, 0x00, 0x22}).IsNull());
  EXPECT_EQ(reports.AllText(),
            "Warning: unable to create message from MsgBuf:\nBuffer (4 bytes): \n0000: 02 05 00 22 \n\n"
            "Message buffer is shorter than a message header.\nMessage buffer disregarded.\n\n");
}

TEST(QmiMessage, Ipv4TextAndValue) {
  ReportCollector reports;
  RefCounted<PktStatusReq> m;
  uint32_t v = 0;
  // The first number goes into the highest byte, so the value reads in the same order as the text.
  EXPECT_TRUE(m.ParseIpv4("1.2.3.4", v));
  EXPECT_EQ(v, 0x01020304u);
  // Text after the fourth number is ignored.
  EXPECT_TRUE(m.ParseIpv4("10.0.0.1 and more", v));
  EXPECT_EQ(v, 0x0A000001u);
  std::ostringstream out;
  m.FormatIpv4(0xC0A80001u, out);
  EXPECT_EQ(out.str(), "192.168.0.1");
  EXPECT_EQ(reports.Texts().size(), 0u);
  // Too few parts, a part above 255, no text, letters, and a number too large for 32 bits.
  for (const char* bad : {"1.2.3", "1.2.3.256", "", "a.b.c.d", "99999999999.1.1.1"}) {
    reports.Clear();
    EXPECT_FALSE(m.ParseIpv4(bad, v)) << bad;
    EXPECT_EQ(reports.AllText(),
              std::string("Warning: unable to extract IPv4 address:\n"
                          "Addresses should be formatted as 'w.x.y.z', where the values of w, x, y and z are 0 to "
                          "255 inclusive.\nThe string recieved was '") +
                  bad + "'.\n\n");
  }
}

TEST(QmiMessage, PasswordNeverReachesReportsPrintsOrDumps) {
  ReportCollector reports;
  RefPtr<QmiMessage> m = FromString(std::string(StartReq::kName) + "{ApnName internet Password s3cret}");
  ASSERT_FALSE(m.IsNull());
  EXPECT_EQ(Printed(*m), std::string(StartReq::kName) + "\n{\n  ApnName internet\n  Password ********\n}\n\n");
  std::ostringstream dump;
  m->PrintMsgBuf(dump);
  EXPECT_EQ(dump.str().find("73 33"), std::string::npos);  // "s3" of the password
  size_t masked = 0;
  // Stepping by two counts each masked byte once: the six bytes of the password give six pairs,
  // and the ApnName bytes stay readable.
  for (size_t at = dump.str().find("**"); at != std::string::npos; at = dump.str().find("**", at + 2)) ++masked;
  EXPECT_EQ(masked, 6u);
  // A failed build quotes the text with the password masked.
  EXPECT_TRUE(FromString(std::string(StartReq::kName) + "{Password s3cret Bogus 1}").IsNull());
  EXPECT_EQ(reports.AllText().find("s3cret"), std::string::npos);
  EXPECT_NE(reports.AllText().find("Password ********"), std::string::npos);
  // The mask has eight stars whatever the value's length, and it ends at the closing brace or at
  // white space, so the text behind it is kept.
  EXPECT_EQ(QmiMessage::MaskSecrets("X{Password abc}"), "X{Password ********}");
  EXPECT_EQ(QmiMessage::MaskSecrets("X{\n  Password abc\n  ApnName a\n}"),
            "X{\n  Password ********\n  ApnName a\n}");
}

TEST(QmiMessage, TextValuesWithBlanksAreRefused) {
  ReportCollector reports;
  EXPECT_TRUE(QmiMessage::CheckTextValue("ApnName", "internet.example"));
  // White space separates names and values in the attribute text, so a value containing it could
  // not be read back as one. The report names the attribute but does not quote the value, which
  // may be a password.
  for (const char* bad : {"", "two words", "tab\there", "line\nbreak"}) {
    reports.Clear();
    EXPECT_FALSE(QmiMessage::CheckTextValue("Password", bad));
    EXPECT_EQ(reports.AllText(),
              kBuild + "The value of attribute 'Password' is empty or holds white space or control characters; it "
                       "was not sent.\n\n");
  }
}

TEST(MessageFactory, FirstRegistrationStaysAndRegistrarsUnregister) {
  MessageFactory& f = MessageFactory::Instance();
  // Counts are compared with these starting values because the file's own registrars are already
  // in the factory.
  const size_t names = f.NameCount(), keys = f.KeyCount();
  {
    MessageRegistrar<StartReq> first("TEST_ANOTHER_REQ");
    {
      // A second class under a name already taken does not replace the first.
      MessageRegistrar<PktStatusReq> second("TEST_ANOTHER_REQ");
      MessageRegistrar<PktStatusRsp> byKey(MakeMessageKey(3, 2, 0x7777));
      EXPECT_EQ(f.NameCount(), names + 1);
      EXPECT_EQ(f.KeyCount(), keys + 1);
      RefPtr<QmiMessage> m = FromString("TEST_ANOTHER_REQ{}");
      ASSERT_FALSE(m.IsNull());
      // 0x0020 is the id of StartReq, the first class under the name; PktStatusReq would give
      // 0x0022.
      EXPECT_EQ(m->GetMessageId(), 0x0020);
    }
    EXPECT_EQ(f.KeyCount(), keys);
  }
  EXPECT_EQ(f.NameCount(), names);
  EXPECT_EQ(f.KeyCount(), keys);
}

TEST(MessageFactory, RandomBuffersGiveAMessageOrAReportNeverACrash) {
  // The fixed seed produces the same buffers on every run, so a failing round can be repeated.
  std::mt19937 rng(11);
  ReportCollector reports;
  for (int round = 0; round < 500; ++round) {
    // A plausible header for the registered response, then random TLV bytes.
    std::vector<uint8_t> bytes{0x02, 0x01, 0x00, 0x22, 0x00};
    // At most 23, so the low length byte is enough and the high one stays 0.
    const size_t body = rng() % 24;
    bytes.push_back(static_cast<uint8_t>(body));
    bytes.push_back(0x00);
    // About a third of the bytes are forced into 0 to 2, so that known TLV types and short lengths
    // turn up often enough to get past the first check.
    for (size_t i = 0; i < body; ++i) bytes.push_back(static_cast<uint8_t>(rng() % 3 == 0 ? rng() % 3 : rng()));
    // The + 1 keeps the full length possible: 12 bytes are cut to anything from 0 to 12, so empty
    // buffers and partial headers occur too.
    bytes.resize(rng() % (bytes.size() + 1));  // and sometimes cut short
    // The collector is shared by all rounds, so a new report shows only as growth over this count.
    const size_t before = reports.Texts().size();
    RefPtr<QmiMessage> m = FromBytes(bytes);
    // Either a message and no report, or no message and at least one report.
    EXPECT_EQ(m.IsNull(), reports.Texts().size() > before) << round;
  }
}
