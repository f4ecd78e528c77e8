// The four NDIS objects driven directly with catalogue messages made from
// modem bytes: the packet service status rule, the statistics object's
// reports, the device information lines and the profiles object's kept
// identity.
#include "ndis/tests/NdisFixture.h"
#include "qmi/framework/MessageFactory.h"
#include "qmi/messages/QMI_DMS_GET_DEVICE_CAP_RSP.h"
#include "qmi/messages/QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP.h"
#include "qmi/messages/QMI_WDS_CREATE_PROFILE_RSP.h"
#include "qmi/messages/QMI_WDS_DELETE_PROFILE_REQ.h"
#include "qmi/messages/QMI_WDS_DELETE_PROFILE_RSP.h"
#include "qmi/messages/QMI_WDS_EVENT_REPORT_IND.h"
#include "qmi/messages/QMI_WDS_GET_DEFAULT_SETTINGS_REQ.h"
#include "qmi/messages/QMI_WDS_GET_PROFILE_SETTINGS_REQ.h"
#include "qmi/messages/QMI_WDS_PKT_SRVC_STATUS_IND.h"

using namespace ndistest;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds a typed message from raw modem bytes. The service type goes in separately because `sdu`
// holds only the message itself, and it must be set before the factory reads the buffer. The cast
// is unchecked, so `T` has to match the service and message id given. A null from the factory
// stays null, which is why several tests assert the result before dereferencing it.
template <class T>
RefPtr<T> Received(uint8_t service, const Bytes& sdu) {
  MsgBuf buf(sdu.data(), static_cast<int32_t>(sdu.size()));
  buf.SetServiceType(service);
  RefPtr<QmiMessage> m(MessageFactory::Instance().CreateFromMsgBuf(buf));
  return RefPtr<T>(static_cast<T*>(m.Get()));
}

// The same for requests written as text, with the message name first and its fields in braces.
// Here too `T` must match the name in the text.
template <class T>
RefPtr<T> Built(const std::string& text) {
  RefPtr<QmiMessage> m(MessageFactory::Instance().CreateFromString(text));
  return RefPtr<T>(static_cast<T*>(m.Get()));
}

Bytes Tlv(uint8_t type, Bytes value) {
  Bytes out;
  modemsim::QmiSimModem::AddTlv(out, type, value);
  return out;
}
// Joins the parts in the order given, which serves both for several TLVs in one message and for
// several fields inside one TLV value.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Least significant byte first, so 200 becomes C8 00 00 00.
Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// Records what the objects ask of the main window.
struct Host : INdisHost {
  std::vector<std::string> sent;
  std::vector<int> states;
  std::vector<uint32_t> up, down;
  // Lives in the host so that an object asking for the statistics page through the interface gets
  // the same one a test inspects.
  CQmiStatisticsPage stats;
  void ConnectQmiDevice(const std::string&) override {}
  int SendQmiRequest(const std::string& text) override {
    // An empty text is answered like a sent one but not recorded, so the counts taken from `sent`
    // cover non-empty requests only.
    if (text.empty()) return 1;
    sent.push_back(text);
    return 1;
  }
  void PostNdisState(int s) override { states.push_back(s); }
  void ShowUploadVolume(uint32_t n) override { up.push_back(n); }
  void ShowDownloadVolume(uint32_t n) override { down.push_back(n); }
  CQmiStatisticsPage& GetQmiStatisticsPage() override { return stats; }
  void ShowMessageBox(const std::string&) override {}
};

}  // namespace

TEST(NdisConnectionObject, PacketServiceStatusEndsOnlyAnUpSession) {
  // `ends` is the expected outcome. Only status 1 without reconfiguration on a session that is up
  // ends it. The second row differs from the first in the reconfiguration byte alone, the last in
  // the session being down.
  struct Case {
    bool up;
    uint8_t status, reconfiguration;
    bool ends;
  } cases[] = {{true, 1, 0, true},  {true, 1, 1, false}, {true, 2, 0, false},
               {true, 3, 0, false}, {false, 1, 0, false}};
  for (const auto& c : cases) {
    Host host;
    CQmiConnectionPage page;
    page.SetMainWindow(&host);
    if (c.up) page.OnStartNetworkInterfaceResp(77);
    // The start response posts a state of its own, so the list is emptied to leave only what the
    // indication causes.
    host.states.clear();
    // TLV 0x01 carries two bytes, the status and then the reconfiguration flag.
    page.OnPktSrvcStatusInd(Received<QMI_WDS_PKT_SRVC_STATUS_IND>(
        1, modemsim::QmiSimModem::Indication(0x0022, Tlv(0x01, {c.status, c.reconfiguration}))));
    EXPECT_EQ(page.IsSessionUp(), c.up && !c.ends) << int(c.status) << "/" << int(c.reconfiguration);
    // An ended session posts state 2 exactly once; the other rows must post nothing.
    EXPECT_EQ(host.states, c.ends ? std::vector<int>{2} : std::vector<int>{});
  }
}

TEST(NdisConnectionObject, DeviceNoticesAndTheStatePair) {
  Host host;
  CQmiConnectionPage page;
  page.SetMainWindow(&host);
  page.OnAdapterList({"A"});
  page.Connect(CQmiConnectionPage::kConnect, nullptr);
  EXPECT_TRUE(page.IsConnecting());
  page.OnDeviceDisconnected();  // not up: connecting stays, nothing posted
  EXPECT_TRUE(page.IsConnecting());
  EXPECT_EQ(host.states, std::vector<int>{1});
  page.OnStartNetworkInterfaceResp(5);
  // A second connect while the session is up sets connecting without clearing the session, so both
  // flags hold at once.
  page.Connect(CQmiConnectionPage::kConnect, nullptr);  // up, reconnecting
  EXPECT_TRUE(page.IsConnecting() && page.IsSessionUp());
  // The same notice that did nothing before the start response now clears both flags, because a
  // session is up.
  page.OnDeviceDisconnected();
  EXPECT_FALSE(page.IsConnecting() || page.IsSessionUp());
  // The posts in order: 1 from the first connect, 0 from the start response, 1 from the second
  // connect and 2 from the device notice.
  EXPECT_EQ(host.states, (std::vector<int>{1, 0, 1, 2}));
  page.SetDisconnected();  // posts even when no session was up
  EXPECT_EQ(host.states.back(), 2);
  // The abort after a session ended still names the last start.
  page.SetPendingStartTxId(41);
  page.SetDisconnected();
  EXPECT_EQ(page.BuildAbortRequest(), "QMI_WDS_ABORT_REQ\n{\n  TxId 41\n}");
}

TEST(NdisStatisticsObject, ReportsPassTheCountsThatCame) {
  Host host;
  CQmiStatisticsPage& stats = host.stats;
  stats.SetMainWindow(&host);
  // Only TLV 0x10 is present, so its count of 12 must reach the upload display and no other call
  // may be made.
  stats.OnEventReportInd(
      Received<QMI_WDS_EVENT_REPORT_IND>(1, modemsim::QmiSimModem::Indication(0x0001, Tlv(0x10, U32(12)))));
  EXPECT_EQ(host.up, std::vector<uint32_t>{12});
  EXPECT_TRUE(host.down.empty());  // no RX count: no download call, also when not reporting
  // The values 1 to 8 are all different, so a line that took its number from the wrong TLV would
  // show. TLV 0x16 holds two numbers, the TX rate 7 and then the RX rate 8.
  auto all = Received<QMI_WDS_EVENT_REPORT_IND>(
      1, modemsim::QmiSimModem::Indication(
             0x0001, Cat({Tlv(0x10, U32(1)), Tlv(0x11, U32(2)), Tlv(0x12, U32(3)), Tlv(0x13, U32(4)),
                          Tlv(0x14, U32(5)), Tlv(0x15, U32(6)), Tlv(0x16, Cat({U32(7), U32(8)})), Tlv(0x17, {4})})));
  ASSERT_TRUE(all);
  // The rates come first although their TLV is sent after the counters, so the order of lines is
  // not the order of TLVs. The bearer byte 4 is shown as UMTS.
  EXPECT_EQ(CQmiStatisticsPage::EventReportLines(*all),
            (std::vector<std::string>{"TX Rate: 7", "RX Rate: 8", "TX Packets OK: 1", "RX Packets OK: 2",
                                      "TX Packet Errs: 3", "RX Packet Errs: 4", "TX Overflows: 5", "RX Overflows: 6",
                                      "Data Bearer Technology: UMTS"}));
  // Each successful start asks again; only a stop or a device notice resets.
  stats.OnStartNetworkInterfaceResp();
  stats.OnStartNetworkInterfaceResp();
  // Two starts in a row give two identical requests; the second is not dropped because reporting
  // is already on.
  EXPECT_EQ(host.sent, (std::vector<std::string>(2, CQmiStatisticsPage::EventReportRequest())));
  stats.OnDeviceDisconnected();
  EXPECT_FALSE(stats.IsReporting());
}

TEST(NdisDeviceInfoObject, LinesAndTheLogSink) {
  // Only TLV 0x11 is sent, so the line must hold the IMEI alone, with no empty entries for the
  // other serial numbers.
  auto imeiOnly = Received<QMI_DMS_GET_DEVICE_SERIAL_NUMBERS_RSP>(
      2, modemsim::QmiSimModem::Response(1, 0x0025, 0, 0, Tlv(0x11, {'3', '5', '1'})));
  ASSERT_TRUE(imeiOnly);
  EXPECT_EQ(CQmiDeviceInfoPage::SerialNumbersLine(*imeiOnly), "IMEI: 351");
  // The first pair spells out its type so that the list's element type can be deduced; the second
  // can then be bare braces.
  for (auto [sim, text] : {std::pair<uint8_t, const char*>{1, "SIM: Not Supported"}, {2, "SIM: Supported"}}) {
    // The value is twelve bytes: TX rate, RX rate, then four single bytes of which the second is
    // the SIM capability. The other three do not appear in the expected lines.
    auto cap = Received<QMI_DMS_GET_DEVICE_CAP_RSP>(
        2, modemsim::QmiSimModem::Response(1, 0x0020, 0, 0, Tlv(0x01, Cat({U32(100), U32(200), {1, sim, 1, 5}}))));
    ASSERT_TRUE(cap);
    EXPECT_EQ(CQmiDeviceInfoPage::CapabilityLines(*cap),
              (std::vector<std::string>{text, "Max TX Rate Cap: 100", "Max RX Rate Cap: 200"}));
  }
  CQmiDeviceInfoPage info;
  // The expected result equals the low byte of the second argument, 0x1202, and the call must work
  // before a main window is set.
  EXPECT_EQ(info.AddLog("x", 0x1202), 0x02);
  Host host;
  info.SetMainWindow(&host);
  info.OnDeviceConnected();
  info.OnDeviceConnected();
  // Two connects give twelve requests, and the seventh equals the first: the sequence of six
  // starts again on the second connect instead of being skipped.
  EXPECT_EQ(host.sent.size(), 12u);
  EXPECT_EQ(host.sent[6], host.sent[0]);
}

TEST(NdisProfilesObject, KeepsTheLastProfileIdentity) {
  Host host;
  CQmiProfilesPage profiles;
  profiles.SetMainWindow(&host);
  profiles.OnDeviceConnected();
  EXPECT_EQ(host.sent, std::vector<std::string>{CQmiProfilesPage::ProfileListRequest()});
  auto settings = Built<QMI_WDS_GET_PROFILE_SETTINGS_REQ>("QMI_WDS_GET_PROFILE_SETTINGS_REQ{ProfileType 0 ProfileIndex 3}");
  ASSERT_TRUE(settings);
  profiles.OnGetProfileSettingsReq(settings);
  // This request names a profile type but no index, so the index 3 from the settings request has
  // to survive it while the transaction id changes.
  auto defaults = Built<QMI_WDS_GET_DEFAULT_SETTINGS_REQ>("QMI_WDS_GET_DEFAULT_SETTINGS_REQ{ProfileType 0}");
  profiles.OnGetDefaultSettingsReq(defaults);
  EXPECT_EQ(profiles.GetLastTxId(), defaults->GetTransactionId());
  EXPECT_EQ(profiles.GetLastProfileType(), 0);
  EXPECT_EQ(profiles.GetLastProfileIndex(), 3);  // the default-settings echo keeps the index
  // A create response that failed changes nothing; a good one names the new profile.
  profiles.OnCreateProfileResp(
      Received<QMI_WDS_CREATE_PROFILE_RSP>(1, modemsim::QmiSimModem::Response(90, 0x0027, 1, 15, {})));
  EXPECT_EQ(profiles.GetLastTxId(), defaults->GetTransactionId());
  // TLV 0x01 holds the profile type 0 and then the index 7, and the response's own transaction id
  // 91 is kept with them.
  profiles.OnCreateProfileResp(
      Received<QMI_WDS_CREATE_PROFILE_RSP>(1, modemsim::QmiSimModem::Response(91, 0x0027, 0, 0, Tlv(0x01, {0, 7}))));
  EXPECT_EQ(profiles.GetLastTxId(), 91);
  EXPECT_EQ(profiles.GetLastProfileIndex(), 7);
  profiles.OnDeleteProfileResp(
      Received<QMI_WDS_DELETE_PROFILE_RSP>(1, modemsim::QmiSimModem::Response(92, 0x0029, 0, 0, {})));
  // The list request sent on connect is the first entry, so exactly one more request has gone out
  // by the time the delete response is handled.
  EXPECT_EQ(host.sent.size(), 2u);
}
