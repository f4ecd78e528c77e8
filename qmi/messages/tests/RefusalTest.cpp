// Tables of refused request texts and received messages with the report
// each one gives; a refused text or buffer never yields a message.
#include <gtest/gtest.h>

#include "qmi/messages/tests/CatalogueHelpers.h"

using namespace cattest;

namespace {

// One row of the build table: a request, its attribute text and the report expected when that text
// is refused. The attributes before the one under test must be acceptable, because only the first
// report is compared. The row for ReqReliabilityClass 6, for example, first gives
// ReqPrecedenceClass 7 and ReqDelayClass 7, both valid, so that the reliability value is what gets
// refused.
struct BuildCase {
  // Key handed to Build. The rows use only names ending in _REQ; response and indication names
  // have their own test at the end.
  const char* name;
  // Name and value pairs separated by spaces. An empty string is a real case: it gives a
  // missing-attribute report where the first attribute is mandatory (TxId), and a missing-TLV
  // report where at least one optional TLV is needed. Some rows join pieces or generate long
  // values, such as a Username of 256 bytes, one above the limit of 255, hence std::string.
  std::string attributes;
  // Whole text of the first report, heading and closing newlines included, so a reworded message
  // breaks its row. Rows about absent optional TLVs use UnpackReport although a text is being
  // built. The size row can be worked out by hand: 40000 + 30000 bytes of text, 1 byte of profile
  // type and three TLV headers of 3 bytes give 70010, above 65535.
  std::string report;
};

// Opening shared by the IPv4 rows. It ends in a newline so that Ipv4Report can add the line
// quoting the text. As a plain character array it is initialised at compile time, so it is ready
// when kBuildCases is filled at start-up.
const char kIpv4Report[] =
    "Warning: unable to extract IPv4 address:\n"
    "Addresses should be formatted as 'w.x.y.z', where the values of w, x, y and z are 0 to 255 inclusive.\n";

std::string Ipv4Report(const std::string& text) {
  return std::string(kIpv4Report) + "The string recieved was '" + text + "'.\n\n";
}

// Report for an attribute given twice where once is allowed, as in "TxId 1 TxId 2". When a whole
// group is repeated, its first attribute is the one named: a second run of the five requested
// class attributes gives ReqPrecedenceClass. Two attributes behave differently: RangeLimit may
// repeat, and a second ProfileIndex gives the Order report, since it does not come straight after
// ProfileType.
std::string Repeat(const std::string& attribute) {
  return BuildReport({"Attribute '" + attribute + "' is given more than once."});
}

// Report for an attribute that must come straight after another but does not. previous is empty
// when the attribute opens the text: "StatsMask 5" ends in "Previous attribute was ''.", while
// "ReportChannelRate 1 StatsMask 5" names ReportChannelRate. All three arguments are strings, so
// the compiler will not catch a swap.
std::string Order(const std::string& current, const std::string& required, const std::string& previous) {
  return BuildReport({"Expected attribute '" + current + "' to follow attribute '" + required + "'.",
                      "Previous attribute was '" + previous + "'."});
}

// Report for a text that stops in the middle of a group, such as "StatsPeriod 1" without
// StatsMask. "StatsPeriod 1 ReportChannelRate 1" fails at the same place but has an attribute
// there, so its row spells out "Attribute found was" instead. The missing attribute is passed
// first, then the last one read, the reverse of their order in a text.
std::string EndOfText(const std::string& expected, const std::string& previous) {
  return BuildReport({"Expected attribute '" + expected + "' to follow attribute '" + previous + "'.",
                      "Reached end of message string."});
}

// Valid start of a create request, up to the attribute before MinQosDeliveryOrder, so that rows
// can fail at a later member of the group. The trailing space lets a row append directly. The
// modify row cuts off the first 13 characters, exactly "ProfileType 0", and puts "ProfileType 0
// ProfileIndex 1" in their place; the rest begins with the space before MinTrafficClass. A change
// to the first attribute or its value must keep that 13 in step.
const char kUmtsMinUpToDelivery[] =
    "ProfileType 0 MinTrafficClass 1 MinMaxUplinkBitrate 0 MinMaxDownlinkBitrate 0 MinGtdUplinkBitrate 0 "
    "MinGtdDownlinkBitrate 0 ";

// Makes a signal strength request with n range limits, to reach the limit on their number and not
// the one on their values. The values stay between -50 and -99, well inside the bounds marked by
// the refused 128 and -129. The row passes 256, one more than the 255 that fit.
std::string ManyRangeLimits(int n) {
  // The limits need this attribute in front: a text of RangeLimit attributes alone is refused for
  // a missing Signal Strength Indicator instead. With n = 0 only this attribute would be left,
  // which is refused because a RangeLimit must follow it.
  std::string s = "ReportSigStrength 1";
  // Each piece brings its own leading space, so no stray separator is left at the end. i = 0 adds
  // -50, i = 49 adds -99, i = 50 starts again at -50, and the last of 256, i = 255, adds -55.
  for (int i = 0; i < n; ++i) s += " RangeLimit -" + std::to_string(50 + i % 50);
  return s;
}

// clang-format off
const std::vector<BuildCase> kBuildCases = {
  // The text form's own rules.
  {"QMI_DMS_GET_DEVICE_CAP_REQ", "Foo 1", BuildReport({"Unknown attribute 'Foo' found."})},
  {"QMI_DMS_GET_DEVICE_CAP_REQ", "Foo", BuildReport({"The message string attribute, Foo, has no associated value."})},
  {"QMI_WDS_GET_PKT_SRVC_STATUS_REQ", "TxId 1", BuildReport({"Unknown attribute 'TxId' found."})},
  // DMS event report.
  {"QMI_DMS_SET_EVENT_REPORT_REQ", "", UnpackReport({"At least one of the following optional tlv's must be present:",
                                                     "  Power State Reporting Mode", "  Battery Level Report Limits"})},
  {"QMI_DMS_SET_EVENT_REPORT_REQ", "BatteryLvlUpperLimit 50", Order("BatteryLvlUpperLimit", "BatteryLvlLowerLimit", "")},
  {"QMI_DMS_SET_EVENT_REPORT_REQ", "PowerStateReportMode 2",
   BuildReport({"Invalid Power State Reporting Mode '2'.", "Valid mode values are 0 and 1."})},
  {"QMI_DMS_SET_EVENT_REPORT_REQ", "BatteryLvlLowerLimit 0",
   BuildReport({"Invalid Battery Level Lower Limit '0'.", "Valid limit values are 1 - 100."})},
  {"QMI_DMS_SET_EVENT_REPORT_REQ", "BatteryLvlLowerLimit 50 BatteryLvlUpperLimit 101",
   BuildReport({"Invalid Battery Level Upper Limit '101'.", "Valid limit values are 1 - 100."})},
  {"QMI_DMS_SET_EVENT_REPORT_REQ", "BatteryLvlLowerLimit 50", EndOfText("BatteryLvlUpperLimit", "BatteryLvlLowerLimit")},
  {"QMI_DMS_SET_EVENT_REPORT_REQ", "PowerStateReportMode 1 PowerStateReportMode 0", Repeat("PowerStateReportMode")},
  // NAS event report.
  {"QMI_NAS_SET_EVENT_REPORT_REQ", "ReportSigStrength 2",
   BuildReport({"Invalid Report Signal Strength value '2'.", "Valid values are 0 and 1."})},
  {"QMI_NAS_SET_EVENT_REPORT_REQ", "ReportSigStrength 1", EndOfText("RangeLimit", "ReportSigStrength")},
  {"QMI_NAS_SET_EVENT_REPORT_REQ", "ReportSigStrength 1 RangeLimit 128", BuildReport({"Invalid Range Limit '128'."})},
  {"QMI_NAS_SET_EVENT_REPORT_REQ", "ReportSigStrength 1 RangeLimit -129", BuildReport({"Invalid Range Limit '-129'."})},
  {"QMI_NAS_SET_EVENT_REPORT_REQ", "", UnpackReport({"At least one of the following optional tlv's must be present:",
                                                     "  Signal Strength Indicator"})},
  {"QMI_NAS_SET_EVENT_REPORT_REQ", "RangeLimit -80 RangeLimit -90",
   UnpackReport({"At least one of the following optional tlv's must be present:", "  Signal Strength Indicator"})},
  {"QMI_NAS_SET_EVENT_REPORT_REQ", "ReportSigStrength 1 RangeLimit -80 ReportSigStrength 0", Repeat("ReportSigStrength")},
  {"QMI_NAS_SET_EVENT_REPORT_REQ", ManyRangeLimits(256), BuildReport({"Too many 'RangeLimit' values; at most 255 fit."})},
  // WDS abort and stop: mandatory first attribute.
  {"QMI_WDS_ABORT_REQ", "", BuildReport({"Expected attribute 'TxId'."})},
  {"QMI_WDS_ABORT_REQ", "Other 1", BuildReport({"Expected attribute 'TxId'.", "Attribute found was 'Other'."})},
  {"QMI_WDS_ABORT_REQ", "TxId 1 TxId 2", Repeat("TxId")},
  {"QMI_WDS_STOP_NETWORK_INTERFACE_REQ", "", BuildReport({"Expected attribute 'PktDataHandle'."})},
  // WDS start network interface.
  {"QMI_WDS_START_NETWORK_INTERFACE_REQ", "TechPref 3",
   BuildReport({"Invalid Technology Preference '3'.", "Valid preference values are 1 and 2."})},
  {"QMI_WDS_START_NETWORK_INTERFACE_REQ", "TechPref 0",
   BuildReport({"Invalid Technology Preference '0'.", "Valid preference values are 1 and 2."})},
  {"QMI_WDS_START_NETWORK_INTERFACE_REQ", "TechPref x",
   BuildReport({"Invalid Technology Preference 'x'.", "Valid preference values are 1 and 2."})},
  {"QMI_WDS_START_NETWORK_INTERFACE_REQ", "ProfileId 256",
   BuildReport({"Invalid 3GPP Configured Profile Id '256'.", "Valid id values are 0 to 255 inclusive."})},
  {"QMI_WDS_START_NETWORK_INTERFACE_REQ", "ProfileId 4294967296",
   BuildReport({"Invalid 3GPP Configured Profile Id '4294967296'.", "Valid id values are 0 to 255 inclusive."})},
  {"QMI_WDS_STOP_NETWORK_INTERFACE_REQ", "PktDataHandle 0x100000000",
   BuildReport({"Invalid value '0x100000000' for attribute 'PktDataHandle'."})},
  {"QMI_WDS_START_NETWORK_INTERFACE_REQ", "ProfileId -1",
   BuildReport({"Invalid 3GPP Configured Profile Id '-1'.", "Valid id values are 0 to 255 inclusive."})},
  {"QMI_WDS_START_NETWORK_INTERFACE_REQ", "AuthPref 0",
   BuildReport({"Invalid Authenication Preference '0'.", "Valid preference values are 1, 2 and 3."})},
  {"QMI_WDS_START_NETWORK_INTERFACE_REQ", "AuthPref 4",
   BuildReport({"Invalid Authenication Preference '4'.", "Valid preference values are 1, 2 and 3."})},
  {"QMI_WDS_START_NETWORK_INTERFACE_REQ", "PrimaryDnsPref 10.0.0.256", Ipv4Report("10.0.0.256")},
  {"QMI_WDS_START_NETWORK_INTERFACE_REQ", "Ipv4AddrPref 1.2.3", Ipv4Report("1.2.3")},
  {"QMI_WDS_START_NETWORK_INTERFACE_REQ", "Username " + std::string(256, 'u'),
   BuildReport({"Value of attribute 'Username' is 256 bytes long; at most 255 bytes are allowed."})},
  {"QMI_WDS_START_NETWORK_INTERFACE_REQ", "ApnName a ApnName b", Repeat("ApnName")},
  // WDS event report.
  {"QMI_WDS_SET_EVENT_REPORT_REQ", "", UnpackReport({"At least one of the following optional tlv's must be present:",
                                                     "  Current Channel Rate Indicator", "  Transfer Statistics Indicator",
                                                     "  Current Data Bearer Technology Indicator"})},
  {"QMI_WDS_SET_EVENT_REPORT_REQ", "ReportChannelRate 2",
   BuildReport({"Invalid Channel Rate Indicator Mode '2'.", "Valid mode values are 0 and 1."})},
  {"QMI_WDS_SET_EVENT_REPORT_REQ", "StatsPeriod 256 StatsMask 1", BuildReport({"Invalid Stats Period value '256'."})},
  {"QMI_WDS_SET_EVENT_REPORT_REQ", "StatsPeriod -1 StatsMask 1", BuildReport({"Invalid Stats Period value '-1'."})},
  {"QMI_WDS_SET_EVENT_REPORT_REQ", "StatsPeriod 1 StatsMask 64",
   BuildReport({"Invalid Stats Mask '64'.", "Valid mask values are 0 - 63."})},
  {"QMI_WDS_SET_EVENT_REPORT_REQ", "ReportDataBearerTech 2",
   BuildReport({"Invalid Data Bearer Technology Indicator Mode '2'.", "Valid mode values are 0 and 1."})},
  {"QMI_WDS_SET_EVENT_REPORT_REQ", "StatsMask 5", Order("StatsMask", "StatsPeriod", "")},
  {"QMI_WDS_SET_EVENT_REPORT_REQ", "ReportChannelRate 1 StatsMask 5", Order("StatsMask", "StatsPeriod", "ReportChannelRate")},
  {"QMI_WDS_SET_EVENT_REPORT_REQ", "StatsPeriod 1", EndOfText("StatsMask", "StatsPeriod")},
  {"QMI_WDS_SET_EVENT_REPORT_REQ", "StatsPeriod 1 ReportChannelRate 1",
   BuildReport({"Expected attribute 'StatsMask' to follow attribute 'StatsPeriod'.", "Attribute found was 'ReportChannelRate'."})},
  // WDS profiles: identifier.
  {"QMI_WDS_CREATE_PROFILE_REQ", "", BuildReport({"Expected attribute 'ProfileType'."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 1", BuildReport({"Invalid Profile Type '1'.", "Valid values are 0."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ApnName x", BuildReport({"Expected attribute 'ProfileType'.", "Attribute found was 'ApnName'."})},
  {"QMI_WDS_MODIFY_PROFILE_SETTINGS_REQ", "ProfileType 0 ApnName x",
   BuildReport({"Expected attribute 'ProfileIndex' to follow attribute 'ProfileType'.", "Attribute found was 'ApnName'."})},
  {"QMI_WDS_MODIFY_PROFILE_SETTINGS_REQ", "ProfileType 0", EndOfText("ProfileIndex", "ProfileType")},
  {"QMI_WDS_MODIFY_PROFILE_SETTINGS_REQ", "ProfileType 0 ProfileIndex 1 ProfileIndex 2",
   Order("ProfileIndex", "ProfileType", "ProfileIndex")},
  {"QMI_WDS_DELETE_PROFILE_REQ", "ProfileType 1 ProfileIndex 3", BuildReport({"Invalid Profile Type '1'.", "Valid values are 0."})},
  {"QMI_WDS_DELETE_PROFILE_REQ", "ProfileIndex 3",
   BuildReport({"Expected attribute 'ProfileType'.", "Attribute found was 'ProfileIndex'."})},
  {"QMI_WDS_DELETE_PROFILE_REQ", "ProfileType 0", EndOfText("ProfileIndex", "ProfileType")},
  {"QMI_WDS_DELETE_PROFILE_REQ", "ProfileType 0 ProfileIndex 3 ProfileIndex 4", Order("ProfileIndex", "ProfileType", "ProfileIndex")},
  {"QMI_WDS_GET_PROFILE_SETTINGS_REQ", "ProfileType 0 ProfileIndex 1 ProfileType 0", Repeat("ProfileType")},
  {"QMI_WDS_GET_DEFAULT_SETTINGS_REQ", "ProfileType 0 ProfileType 1", Repeat("ProfileType")},
  {"QMI_WDS_GET_DEFAULT_SETTINGS_REQ", "", BuildReport({"Expected attribute 'ProfileType'."})},
  // WDS profiles: the profile settings set.
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 PdpType 1", BuildReport({"Invalid PDP Type '1'.", "Valid values are 0."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 AuthPref 4",
   BuildReport({"Invalid Authentication Preference '4'.", "Valid values are 0 - 3."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 ReqTrafficClass 5",
   BuildReport({"Invalid Requested Traffic Class '5'.", "Valid values are 0 - 4."})},
  {"QMI_WDS_MODIFY_PROFILE_SETTINGS_REQ", "ProfileType 0 ProfileIndex 1" + std::string(kUmtsMinUpToDelivery).substr(13) + "MinQosDeliveryOrder 3",
   BuildReport({"Invalid Minimum QoS Delivery Order '3'."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", std::string(kUmtsMinUpToDelivery) + "MinQosDeliveryOrder 2 MinMaxSduSize 1 MinSduErrorRatio 8",
   BuildReport({"Invalid Minimum SDU Error Ratio '8'.", "Valid values are 0 - 7."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", std::string(kUmtsMinUpToDelivery) +
       "MinQosDeliveryOrder 2 MinMaxSduSize 1 MinSduErrorRatio 7 MinResidualBerRatio 10",
   BuildReport({"Invalid Minimum Residual BER Ratio '10'.", "Valid values are 0 - 9."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", std::string(kUmtsMinUpToDelivery) +
       "MinQosDeliveryOrder 2 MinMaxSduSize 1 MinSduErrorRatio 7 MinResidualBerRatio 9 MinDeliveryErroneousSdu 4",
   BuildReport({"Invalid Minimum Delivery of Erroneous SDUs '4'.", "Valid values are 0 - 3."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 ReqPrecedenceClass 4",
   BuildReport({"Invalid Requested Precedence Class '4'.", "Valid values are 0 - 3 and 7."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 MinPrecedenceClass 6",
   BuildReport({"Invalid Minimum Precedence Class '6'.", "Valid values are 0 - 3 and 7."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 ReqPrecedenceClass 7 ReqDelayClass 5",
   BuildReport({"Invalid Requested Delay Class '5'.", "Valid values are 0 - 4 and 7."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 ReqPrecedenceClass 7 ReqDelayClass 7 ReqReliabilityClass 6",
   BuildReport({"Invalid Requested Reliability Class '6'.", "Valid values are 0 - 5 and 7."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 ReqPrecedenceClass 7 ReqDelayClass 7 ReqReliabilityClass 7 ReqPeakThroughputClass -1",
   BuildReport({"Invalid Requested Peak Throughput Class '-1'.", "Valid values are 0 - 9 and 15."})},
  {"QMI_WDS_CREATE_PROFILE_REQ",
   "ProfileType 0 MinPrecedenceClass 7 MinDelayClass 7 MinReliabilityClass 7 MinPeakThroughputClass 15 MinMeanThroughputClass 19",
   BuildReport({"Invalid Minimum Mean Throughput Class '19'.", "Valid values are 0 - 18, 30 and 31."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 ReqMaxUplinkBitrate 5", Order("ReqMaxUplinkBitrate", "ReqTrafficClass", "ProfileType")},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 MinPrecedenceClass 1 MinDelayClass 1", EndOfText("MinReliabilityClass", "MinDelayClass")},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 MinPrecedenceClass 1 MinDelayClass 1 ApnName x",
   BuildReport({"Expected attribute 'MinReliabilityClass' to follow attribute 'MinDelayClass'.", "Attribute found was 'ApnName'."})},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 PrimaryDnsIpv4AddrPref 10.0.0.256", Ipv4Report("10.0.0.256")},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 Password a Password b", Repeat("Password")},
  {"QMI_WDS_CREATE_PROFILE_REQ",
   "ProfileType 0 ReqPrecedenceClass 1 ReqDelayClass 1 ReqReliabilityClass 1 ReqPeakThroughputClass 1 ReqMeanThroughputClass 1 "
   "ReqPrecedenceClass 1 ReqDelayClass 1 ReqReliabilityClass 1 ReqPeakThroughputClass 1 ReqMeanThroughputClass 1",
   Repeat("ReqPrecedenceClass")},
  {"QMI_WDS_CREATE_PROFILE_REQ", "ProfileType 0 ProfileName " + std::string(40000, 'n') + " ApnName " + std::string(30000, 'a'),
   BuildReport({"The message's tlvs take 70010 bytes; at most 65535 fit in one message."})},
};
// clang-format on

}  // namespace

// Runs each row of kBuildCases through Build and checks that no message comes back and that the
// first report equals the row's text. The second check carries the weight, as a null result alone
// would not show which rule refused the text.
TEST(CatalogueRefusals, RefusedTextsReportAndBuildNothing) {
  for (const auto& c : kBuildCases) {
    // Names the row in the output of a failure. The text is cut to 200 characters because one row
    // carries more than 70000.
    SCOPED_TRACE(std::string(c.name) + " {" + c.attributes.substr(0, 200) + "}");
    // Created anew for each row and before Build, so that texts[0] is this row's first report and
    // not one left from an earlier row.
    qmitest::ReportCollector reports;
    auto m = Build(c.name, c.attributes);
    // EXPECT lets the row go on: if a message is built after all, the report check below still
    // runs and tells more about the cause.
    EXPECT_FALSE(m);
    auto texts = reports.Texts();
    // Indexing an empty list would be undefined, so the test has to stop when nothing was
    // reported. ASSERT returns from the whole test body, which means the rows after this one are
    // not run; a mismatch in the next line does not have that effect.
    ASSERT_FALSE(texts.empty());
    // Further reports after the first do not fail the row. The complete text is compared, so
    // spaces, quotes and line ends have to agree as well.
    EXPECT_EQ(texts[0], c.report);
  }
}

namespace {

// One row of the unpack table: a message as bytes and the reason it must be refused. The reasons
// include a header length that disagrees with the bytes, TLVs in the wrong order, values out of
// range and a count inside a TLV that runs past its end. In a new row, keep the lengths consistent
// apart from what is under test, or another check may report first.
struct UnpackCase {
  // Used only as trace text to tell rows apart; the bytes decide the outcome.
  const char* what;
  // Not contained in the bytes, and the message id alone is ambiguous: response 0x20 is the
  // capabilities row for kDms, the signal row for kNas and the start row for kWds.
  uint8_t service;
  // Seven header bytes, then the TLVs. Byte 0 is 0x02 for a response or 0x04 for an indication,
  // bytes 1-2 hold the transaction id, 3-4 the message id and 5-6 the length of all TLVs. A TLV
  // starts with one type byte and two length bytes. Numbers are little-endian, so 0x0C, 0x00 is
  // 12. In the first row OK takes 7 bytes and the text TLV 3 + 3, which makes 13 against the 12 in
  // the header, hence its report.
  Bytes bytes;
  // Given without a final newline, since the test adds the line ends. Where TLVs are listed, the
  // inner line breaks belong to the row: the serial number row has one sentence, then ESN, IMEI
  // and MEID on indented lines of their own.
  std::string line;  // the detail line(s) after "Warning: unable to unpack message:"
};

// Result TLV for success: type 0x02, length 4, then a 16-bit result and a 16-bit error, both 0. It
// is a macro because it has to expand to seven separate entries inside a braced byte list. Count
// it as 7 when setting the header length: a response with nothing else has 0x07, and one with a
// further TLV of one byte has 7 + 4 = 0x0B. The #undef after the table keeps the short name local.
#define OK 0x02, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00
// The same layout with result 1 and error 14. Rows use it to show that data after a failed result
// is refused. In "start: failure with a handle" these 7 bytes and a 7-byte handle TLV make 14,
// while the report expects 7, the result alone.
#define FAILED 0x02, 0x04, 0x00, 0x01, 0x00, 0x0E, 0x00

// Report line for bytes left over once the expected TLVs are read, as with a TLV after the result
// in "stop: a further TLV" or data placed before the result. Not each surplus TLV ends here: in
// the signal rows result 1 with a signal TLV gives this line, but result 2 with the same TLV gives
// a length report. It must stay above kUnpackCases, because both are initialised at start-up in
// the order written and the table copies this string.
const std::string kEnd = "Finished unpacking message but end of buffer not reached";

// clang-format off
const std::vector<UnpackCase> kUnpackCases = {
  {"manufacturer: header claims 12 bytes of 13", kDms,
   {0x02, 0x01, 0x00, 0x21, 0x00, 0x0C, 0x00, OK, 0x01, 0x03, 0x00, 'A', 'B', 'C'},
   "Expected message length is 13 bytes, unpacked length is 12 bytes."},
  {"manufacturer: result 0 without text", kDms, {0x02, 0x01, 0x00, 0x21, 0x00, 0x07, 0x00, OK},
   "Expected message length is 10 bytes, unpacked length is 7 bytes."},
  {"manufacturer: text before result", kDms,
   {0x02, 0x01, 0x00, 0x21, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x00, OK}, kEnd},
  {"manufacturer: result of length 2", kDms, {0x02, 0x01, 0x00, 0x21, 0x00, 0x05, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00},
   "Expected Result Code length is 4 bytes, unpacked length is 2 bytes."},
  {"capabilities: service 0", kDms,
   {0x02, 0x01, 0x00, 0x20, 0x00, 0x15, 0x00, OK, 0x01, 0x0B, 0x00, 1, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x01, 0x00},
   "Valid Service Capability values are 1 - 4 , unpacked value is 0 ."},
  {"capabilities: service 5", kDms,
   {0x02, 0x01, 0x00, 0x20, 0x00, 0x15, 0x00, OK, 0x01, 0x0B, 0x00, 1, 0, 0, 0, 1, 0, 0, 0, 0x05, 0x01, 0x00},
   "Valid Service Capability values are 1 - 4 , unpacked value is 5 ."},
  {"capabilities: SIM 3", kDms,
   {0x02, 0x01, 0x00, 0x20, 0x00, 0x15, 0x00, OK, 0x01, 0x0B, 0x00, 1, 0, 0, 0, 1, 0, 0, 0, 0x01, 0x03, 0x00},
   "Valid Sim Capability values are 1 and 2, unpacked value is 3 ."},
  {"capabilities: three radio interfaces counted, two sent", kDms,
   {0x02, 0x01, 0x00, 0x20, 0x00, 0x17, 0x00, OK, 0x01, 0x0D, 0x00, 1, 0, 0, 0, 1, 0, 0, 0, 0x01, 0x01, 0x03, 0x04, 0x05},
   "Expected Device Capabilities length is 4 14bytes, unpacked length is 13 bytes."},
  {"serial numbers: result 0 and no number", kDms, {0x02, 0x01, 0x00, 0x25, 0x00, 0x07, 0x00, OK},
   "At least one of the following optional tlv's must be present:\n  ESN\n  IMEI\n  MEID"},
  {"power state: status 0x13", kDms,
   {0x02, 0x01, 0x00, 0x26, 0x00, 0x0C, 0x00, OK, 0x01, 0x02, 0x00, 0x13, 0x50},
   "Unexpected use of 4 most significant bits in Power Status byte."},
  {"power state: battery 101", kDms,
   {0x02, 0x01, 0x00, 0x26, 0x00, 0x0C, 0x00, OK, 0x01, 0x02, 0x00, 0x03, 0x65},
   "Valid Battery Level values are 0 - 100 , unpacked value is 101 ."},
  {"power state: length 3", kDms,
   {0x02, 0x01, 0x00, 0x26, 0x00, 0x0D, 0x00, OK, 0x01, 0x03, 0x00, 0x03, 0x50, 0x00},
   "Expected Power State length is 2 bytes, unpacked length is 3 bytes."},
  {"power state: result 1 and a further TLV", kDms,
   {0x02, 0x01, 0x00, 0x26, 0x00, 0x0C, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x03, 0x00, 0x01, 0x02, 0x00, 0x03, 0x50}, kEnd},
  {"DMS event report response with a further TLV", kDms,
   {0x02, 0x01, 0x00, 0x01, 0x00, 0x0B, 0x00, OK, 0x01, 0x01, 0x00, 0x00}, kEnd},
  {"DMS event report indication without power state", kDms, {0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00},
   "At least one of the following optional tlv's must be present:\n  Power State"},
  {"signal: TLVs in the other order", kNas,
   {0x02, 0x01, 0x00, 0x20, 0x00, 0x0C, 0x00, 0x01, 0x02, 0x00, 0xB5, 0x05, OK}, kEnd},
  {"signal: result 1 followed by a signal TLV", kNas,
   {0x02, 0x01, 0x00, 0x20, 0x00, 0x0C, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0xB5, 0x05}, kEnd},
  {"signal: result 2 followed by a signal TLV", kNas,
   {0x02, 0x01, 0x00, 0x20, 0x00, 0x0C, 0x00, 0x02, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x02, 0x00, 0xB5, 0x05},
   "Expected message length is 7 bytes, unpacked length is 12 bytes."},
  {"signal: radio interface 6", kNas,
   {0x02, 0x01, 0x00, 0x20, 0x00, 0x0C, 0x00, OK, 0x01, 0x02, 0x00, 0xB5, 0x06},
   "Valid Radio IF values are 0 - 5 , unpacked value is 6 ."},
  {"serving system: registration state 5", kNas,
   {0x02, 0x01, 0x00, 0x24, 0x00, 0x0F, 0x00, OK, 0x01, 0x05, 0x00, 0x05, 0x01, 0x01, 0x01, 0x00},
   "Valid Registration State values are 0 - 4 , unpacked value is 5."},
  {"serving system: radio interface 7 in the list", kNas,
   {0x02, 0x01, 0x00, 0x24, 0x00, 0x11, 0x00, OK, 0x01, 0x07, 0x00, 0x01, 0x01, 0x01, 0x01, 0x02, 0x04, 0x07},
   "Valid Radio IF values are 0 - 5 , unpacked value is 7."},
  {"serving system: PS attach 3", kNas,
   {0x02, 0x01, 0x00, 0x24, 0x00, 0x0F, 0x00, OK, 0x01, 0x05, 0x00, 0x01, 0x01, 0x03, 0x01, 0x00},
   "Valid PS Attach State values are 0 - 2 , unpacked value is 3."},
  {"serving system: country code 1000", kNas,
   {0x02, 0x01, 0x00, 0x24, 0x00, 0x0F, 0x00, OK, 0x12, 0x05, 0x00, 0xE8, 0x03, 0x01, 0x00, 0x00},
   "Valid Mobile Country Code values are 0 - 999 , unpacked value is 1000."},
  {"serving system: roaming of length 2", kNas,
   {0x02, 0x01, 0x00, 0x24, 0x00, 0x0C, 0x00, OK, 0x10, 0x02, 0x00, 0x01, 0x00},
   "Expected Roaming Indicator length is 1 bytes, unpacked length is 2 bytes."},
  {"serving system: result 1 with data", kNas,
   {0x02, 0x01, 0x00, 0x24, 0x00, 0x0B, 0x00, 0x02, 0x04, 0x00, 0x03, 0x00, 0x00, 0x00, 0x10, 0x01, 0x00, 0x01},
   "Expected message length is 7 bytes, unpacked length is 11 bytes."},
  {"serving system indication: registration state 6", kNas,
   {0x04, 0x00, 0x00, 0x24, 0x00, 0x08, 0x00, 0x01, 0x05, 0x00, 0x06, 0x01, 0x01, 0x01, 0x00},
   "Valid Registration State values are 0 - 4 , unpacked value is 6."},
  {"serving system indication: roaming only", kNas,
   {0x04, 0x00, 0x00, 0x24, 0x00, 0x04, 0x00, 0x10, 0x01, 0x00, 0x01},
   "The following mandatory tlv must be present:\n  Serving System"},
  {"NAS event report response with a further TLV", kNas,
   {0x02, 0x01, 0x00, 0x02, 0x00, 0x0B, 0x00, OK, 0x01, 0x01, 0x00, 0x01}, kEnd},
  {"NAS event report indication: radio interface 6", kNas,
   {0x04, 0x00, 0x00, 0x02, 0x00, 0x05, 0x00, 0x10, 0x02, 0x00, 0xB0, 0x06},
   "Valid Radio IF values are 0 - 5 , unpacked value is 6 ."},
  {"NAS event report indication: empty", kNas, {0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00},
   "At least one of the following optional tlv's must be present:\n  Signal Strength"},
  {"reset response with a further TLV", kWds,
   {0x02, 0x01, 0x00, 0x00, 0x00, 0x0B, 0x00, OK, 0x01, 0x01, 0x00, 0x00}, kEnd},
  {"abort response: header claims 8", kWds,
   {0x02, 0x01, 0x00, 0x02, 0x00, 0x08, 0x00, OK}, "Expected message length is 7 bytes, unpacked length is 8 bytes."},
  {"channel rate: result 0 alone", kWds, {0x02, 0x01, 0x00, 0x23, 0x00, 0x07, 0x00, OK},
   "Expected message length is 26 bytes, unpacked length is 7 bytes."},
  {"channel rate: rates before result", kWds,
   {0x02, 0x01, 0x00, 0x23, 0x00, 0x1A, 0x00, 0x01, 0x10, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, OK}, kEnd},
  {"channel rate: rate TLV of length 12", kWds,
   {0x02, 0x01, 0x00, 0x23, 0x00, 0x16, 0x00, OK, 0x01, 0x0C, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
   "Expected Channel Rate length is 16 bytes, unpacked length is 12 bytes."},
  {"start: success without a handle", kWds, {0x02, 0x01, 0x00, 0x20, 0x00, 0x07, 0x00, OK},
   "Expected message length is 14 bytes, unpacked length is 7 bytes."},
  {"start: failure with a handle", kWds,
   {0x02, 0x01, 0x00, 0x20, 0x00, 0x0E, 0x00, FAILED, 0x01, 0x04, 0x00, 1, 2, 3, 4},
   "Expected message length is 7 bytes, unpacked length is 14 bytes."},
  {"start: handle before result", kWds,
   {0x02, 0x01, 0x00, 0x20, 0x00, 0x0E, 0x00, 0x01, 0x04, 0x00, 1, 2, 3, 4, OK}, kEnd},
  {"start: handle of length 2", kWds,
   {0x02, 0x01, 0x00, 0x20, 0x00, 0x0C, 0x00, OK, 0x01, 0x02, 0x00, 1, 2},
   "Expected Required Parameter length is 4 bytes, unpacked length is 2 bytes."},
  {"stop: a further TLV", kWds, {0x02, 0x01, 0x00, 0x21, 0x00, 0x0B, 0x00, OK, 0x01, 0x01, 0x00, 0x00}, kEnd},
  {"packet status: success without status", kWds, {0x02, 0x01, 0x00, 0x22, 0x00, 0x07, 0x00, OK},
   "Expected message length is 11 bytes, unpacked length is 7 bytes."},
  {"packet status: status 0", kWds, {0x02, 0x01, 0x00, 0x22, 0x00, 0x0B, 0x00, OK, 0x01, 0x01, 0x00, 0x00},
   "Valid Connection Status values are 1 - 3 , unpacked value is 0 ."},
  {"packet status: status of length 2", kWds,
   {0x02, 0x01, 0x00, 0x22, 0x00, 0x0C, 0x00, OK, 0x01, 0x02, 0x00, 0x01, 0x00},
   "Expected Required Parameter length is 1 bytes, unpacked length is 2 bytes."},
  {"packet status indication: status 4", kWds,
   {0x04, 0x00, 0x00, 0x22, 0x00, 0x05, 0x00, 0x01, 0x02, 0x00, 0x04, 0x00},
   "Valid Connection Status values are 1 - 3 , unpacked value is 4 ."},
  {"packet status indication: reconfiguration 2", kWds,
   {0x04, 0x00, 0x00, 0x22, 0x00, 0x05, 0x00, 0x01, 0x02, 0x00, 0x01, 0x02},
   "Valid Reconfiguration Required values are 0 and 1, unpacked value is 2 ."},
  {"packet status indication: status of length 3", kWds,
   {0x04, 0x00, 0x00, 0x22, 0x00, 0x06, 0x00, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00},
   "Expected Poacket Service Status length is 2 bytes, unpacked length is 3 bytes."},
  {"packet status indication: empty", kWds, {0x04, 0x00, 0x00, 0x22, 0x00, 0x00, 0x00},
   "Expected message length is 5 bytes, unpacked length is 0 bytes."},
  {"WDS event report indication: empty", kWds, {0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00},
   "At least one of the following optional tlv's must be present:\n  TX Packets OK\n  RX Packets OK\n  TX Packet Errors\n"
   "  RX Packet Errors\n  TX Overflows\n  RX Overflows\n  Channel Rate\n  Data Bearer Technology"},
  {"WDS event report indication: channel rate of length 4", kWds,
   {0x04, 0x00, 0x00, 0x01, 0x00, 0x07, 0x00, 0x16, 0x04, 0x00, 0, 0, 0, 0},
   "Expected Channel Rate length is 8 bytes, unpacked length is 4 bytes."},
  {"WDS event report indication: TX errors of length 2", kWds,
   {0x04, 0x00, 0x00, 0x01, 0x00, 0x05, 0x00, 0x12, 0x02, 0x00, 0, 0},
   "Expected TX Packet Errors length is 4 bytes, unpacked length is 2 bytes."},
  {"WDS event report indication: bearer 0", kWds, {0x04, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x17, 0x01, 0x00, 0x00},
   "Valid Data Bearer Technology values are 1 - 5 , unpacked value is 0 ."},
  {"WDS event report indication: bearer 6", kWds, {0x04, 0x00, 0x00, 0x01, 0x00, 0x04, 0x00, 0x17, 0x01, 0x00, 0x06},
   "Valid Data Bearer Technology values are 1 - 5 , unpacked value is 6 ."},
  {"WDS event report response of 8 bytes", kWds, {0x02, 0x01, 0x00, 0x01, 0x00, 0x08, 0x00, OK},
   "Expected message length is 7 bytes, unpacked length is 8 bytes."},
  {"create: success without identifier", kWds, {0x02, 0x01, 0x00, 0x27, 0x00, 0x07, 0x00, OK},
   "Expected message length is 12 bytes, unpacked length is 7 bytes."},
  {"create: identifier before result", kWds, {0x02, 0x01, 0x00, 0x27, 0x00, 0x0C, 0x00, 0x01, 0x02, 0x00, 0x00, 0x03, OK}, kEnd},
  {"create: identifier of length 1", kWds, {0x02, 0x01, 0x00, 0x27, 0x00, 0x0B, 0x00, OK, 0x01, 0x01, 0x00, 0x00},
   "Expected Profile Identifier length is 2 bytes, unpacked length is 1 bytes."},
  {"modify: a further TLV", kWds, {0x02, 0x01, 0x00, 0x28, 0x00, 0x0C, 0x00, OK, 0x01, 0x02, 0x00, 0x00, 0x03}, kEnd},
  {"delete: no TLV at all", kWds, {0x02, 0x01, 0x00, 0x29, 0x00, 0x00, 0x00},
   "Expected message length is 7 bytes, unpacked length is 0 bytes."},
  {"profile list: success without list", kWds, {0x02, 0x01, 0x00, 0x2A, 0x00, 0x07, 0x00, OK},
   "Mandatory TLV, Profile List, is not present."},
  {"profile list: result after list", kWds, {0x02, 0x01, 0x00, 0x2A, 0x00, 0x0B, 0x00, 0x01, 0x01, 0x00, 0x00, OK}, kEnd},
  {"profile list: result 1 with list", kWds,
   {0x02, 0x01, 0x00, 0x2A, 0x00, 0x0B, 0x00, FAILED, 0x01, 0x01, 0x00, 0x00},
   "Expected message length is 7 bytes, unpacked length is 11 bytes."},
  {"profile list: 255 entries counted, one sent", kWds,
   {0x02, 0x01, 0x00, 0x2A, 0x00, 0x0E, 0x00, OK, 0x01, 0x04, 0x00, 0xFF, 0x00, 0x01, 0x00},
   "Tlv type '0x1' length 4 does not match its contents."},
  {"profile list: a name running past its TLV", kWds,
   {0x02, 0x01, 0x00, 0x2A, 0x00, 0x0E, 0x00, OK, 0x01, 0x04, 0x00, 0x01, 0x00, 0x01, 0x20},
   "Tlv type '0x1' length 4 does not match its contents."},
  {"profile settings: PDP type of length 2", kWds,
   {0x02, 0x01, 0x00, 0x2B, 0x00, 0x0C, 0x00, OK, 0x11, 0x02, 0x00, 0x00, 0x00},
   "Expected PDP Type length is 1 byte, unpacked length is 2 bytes."},
  {"default settings: UMTS requested QoS of length 32", kWds,
   {0x02, 0x01, 0x00, 0x2C, 0x00, 0x2A, 0x00, OK, 0x17, 0x20, 0x00,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
   "Expected UMTS Requested QoS length is 33 bytes, unpacked length is 32 bytes."},
  {"profile settings: a password TLV", kWds,
   {0x02, 0x01, 0x00, 0x2B, 0x00, 0x0B, 0x00, OK, 0x1c, 0x01, 0x00, 'p'}, "Unknown tlv type '0x1c' found."},
  {"profile settings: result 1 with data", kWds,
   {0x02, 0x01, 0x00, 0x2B, 0x00, 0x0B, 0x00, FAILED, 0x1d, 0x01, 0x00, 0x02},
   "Expected message length is 7 bytes, unpacked length is 11 bytes."},
  // Bad bytes of any message.
  {"a TLV longer than the bytes left", kWds, {0x02, 0x01, 0x00, 0x20, 0x00, 0x07, 0x00, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00},
   "Tlv type '0x2' has length 1024 but only 4 bytes follow it."},
  {"a TLV cut off in its length", kWds, {0x02, 0x01, 0x00, 0x20, 0x00, 0x09, 0x00, OK, 0x10, 0x01},
   "The tlv at byte 14 is cut off inside its type and length."},
  {"an unknown mandatory-range TLV", kWds, {0x02, 0x01, 0x00, 0x21, 0x00, 0x0B, 0x00, 0x05, 0x01, 0x00, 0x00, OK},
   "Unknown tlv type '0x5' found."},
  {"serving system: 200 radio interfaces counted", kNas,
   {0x02, 0x01, 0x00, 0x24, 0x00, 0x0F, 0x00, OK, 0x01, 0x05, 0x00, 0x01, 0x01, 0x01, 0x01, 0xC8},
   "Tlv type '0x1' length 5 does not match its contents."},
  {"serving system: description running past its TLV", kNas,
   {0x02, 0x01, 0x00, 0x24, 0x00, 0x0F, 0x00, OK, 0x12, 0x05, 0x00, 0x01, 0x00, 0x01, 0x00, 0x09},
   "Tlv type '0x12' length 5 does not match its contents."},
};
// clang-format on

#undef OK
#undef FAILED

}  // namespace

// Runs each row of kUnpackCases through Receive, the counterpart of the build test above. Some
// rows differ in one byte, such as bearer 0 and bearer 6 on either side of the valid 1 to 5, so
// the exact report is what shows that the intended check refused them.
TEST(CatalogueRefusals, RefusedBuffersReportAndYieldNothing) {
  for (const auto& c : kUnpackCases) {
    SCOPED_TRACE(c.what);
    // Lives for one pass of the loop, like the collector in the build test, so reports of
    // different rows do not mix.
    qmitest::ReportCollector reports;
    auto m = Receive(c.service, c.bytes);
    EXPECT_FALSE(m);
    auto texts = reports.Texts();
    // A row refused in silence counts as a failure too. It also ends the loop, so later rows stay
    // untested in that run.
    ASSERT_FALSE(texts.empty());
    // Rebuilds the complete report from the row: the fixed heading, the detail, one newline to
    // close it and one for the blank line. A row therefore must not bring its own heading or
    // closing newline.
    EXPECT_EQ(texts[0], "Warning: unable to unpack message:\n" + c.line + "\n\n");
  }
}

// Checks that a name or id is tied to its direction: response and indication names cannot be built
// from text, and a request's bytes cannot be unpacked. Only the missing message is asserted.
// Unlike the two table tests, this one does not look at the reports, so a change in their wording
// will not show here.
TEST(CatalogueRefusals, MessagesOfTheWrongDirectionNeverBuild) {
  qmitest::ReportCollector reports;
  // The empty text holds no attribute that could be objected to, which leaves the name as the
  // thing to refuse.
  EXPECT_FALSE(Build("QMI_DMS_GET_DEVICE_CAP_RSP", ""));
  // An attribute is given here so that the refusal cannot be put down to an empty text, which the
  // event report requests in the table refuse by themselves.
  EXPECT_FALSE(Build("QMI_WDS_EVENT_REPORT_IND", "TxOkCount 1"));
  // A request's key never unpacks.
  EXPECT_FALSE(Receive(kWds, {0x00, 0x01, 0x00, 0x22, 0x00, 0x00, 0x00}));
  // Neither does a message id nobody registered, nor a buffer shorter than its header.
  EXPECT_FALSE(Receive(kWds, {0x02, 0x01, 0x00, 0x7F, 0x00, 0x00, 0x00}));
  // Two bytes hold only the message type and the first byte of the transaction id. The message id
  // at bytes 3-4 and the TLV length at bytes 5-6 do not exist, so the refusal has to come before
  // either is read.
  EXPECT_FALSE(Receive(kWds, {0x02, 0x01}));
}

