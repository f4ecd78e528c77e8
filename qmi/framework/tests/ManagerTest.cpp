// The message manager, its channels and the device manager against the
// simulated modem: found as a USB network adapter in a fake sysfs tree whose
// cdc-wdm node is the simulator's pseudo-terminal, or in the simulated-device
// folder with its Unix socket.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/qmidevice/QmuxParser.h"
#include "qmi/framework/DeviceAccess.h"
#include "qmi/framework/MessageManager.h"
#include "qmi/framework/QmiDeviceManager.h"
#include "qmi/framework/tests/ReportCollector.h"
#include "qmi/framework/tests/TestMessages.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/qmi/QmiSimulator.h"

using namespace qmitest;
namespace fs = std::filesystem;

namespace {

constexpr uint8_t kWds = 1;
const std::string kPktStatus = "TEST_WDS_GET_PKT_SRVC_STATUS_REQ{}";

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text << "\n";
}

struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("qmi-test") {}
};

// Runs the manager for one test and stops it at the end.
struct ManagerFixture : ::testing::Test {
  TempDir dir;
  ReportCollector notices;
  MessageManager& manager = MessageManager::Instance();
  fs::path simFolder = dir.path / "sim";

  void TearDown() override {
    manager.Stop();
    EXPECT_FALSE(QmiDeviceManager::Instance().IsConnected());
  }
  bool WaitStatus(int status, size_t count = 1) {
    return notices.WaitUntil([&] {
      size_t n = 0;
      for (int s : notices.Statuses()) n += s == status;
      return n >= count;
    });
  }
  RefPtr<StatusNotice> LastStatus() { return notices.StatusNotices().back(); }
  bool WaitMessages(size_t count) { return notices.WaitUntil([&] { return notices.Messages().size() >= count; }); }
  // The echoes of requests written and the messages received, each in its
  // own order (an answer may be notified before the echo of its request).
  std::vector<RefPtr<QmiMessage>> Sent() { return WithFlags(0); }
  std::vector<RefPtr<QmiMessage>> Answers() { return WithFlags(2); }
  std::vector<RefPtr<QmiMessage>> WithFlags(uint8_t flags) {
    std::vector<RefPtr<QmiMessage>> out;
    for (auto& m : notices.Messages())
      if (m->GetControlFlags() == flags) out.push_back(m);
    return out;
  }
  bool WaitCounts(size_t sent, size_t answers) {
    return notices.WaitUntil([&] { return Sent().size() >= sent && Answers().size() >= answers; });
  }
};

// A modem in a fake sysfs tree: its network interface has the hardware id
// the manager looks for, and its cdc-wdm node is the simulator's pty.
struct FakeTree : ManagerFixture {
  modemsim::QmiSimulator sim;
  fs::path sys = dir.path / "sys";
  fs::path devDir = dir.path / "dev";
  fs::path usb = sys / "devices/pci0000:00/usb1/1-2";

  void SetUp() override {
    const std::string pty = sim.OpenPty();
    ASSERT_FALSE(pty.empty());
    Write(usb / "idVendor", "1614");
    Write(usb / "idProduct", "7002");
    Write(usb / "1-2:1.1/bInterfaceNumber", "01");
    Write(usb / "1-2:1.1/interface", "Mobile Broadband Network Adapter");
    fs::create_directories(usb / "1-2:1.1/net/wwan0");
    fs::create_directories(usb / "1-2:1.1/usbmisc/cdc-wdm0");
    Write(usb / "1-2:1.0/bInterfaceNumber", "00");  // another interface of the modem
    fs::create_directories(sys / "bus/usb/devices");
    fs::create_directory_symlink(usb / "1-2:1.1", sys / "bus/usb/devices/1-2:1.1");
    fs::create_directory_symlink(usb / "1-2:1.0", sys / "bus/usb/devices/1-2:1.0");
    fs::create_directories(devDir);
    fs::create_symlink(pty, devDir / "cdc-wdm0");
    fs::create_directories(simFolder);
    SetAdapterSource(sys.string(), devDir.string(), simFolder.string());
  }
};

const std::string kAdapter = "Mobile Broadband Network Adapter";

}  // namespace

TEST_F(FakeTree, StatusSequenceOfTheDeviceManager) {
  ASSERT_TRUE(manager.Start());
  ASSERT_TRUE(WaitStatus(0));
  EXPECT_EQ(LastStatus()->GetText(), "Attached Network Adapters.\n\n");
  EXPECT_EQ(LastStatus()->GetAdapters(), std::vector<std::string>{kAdapter});

  // Sending before any connection opens nothing.
  manager.Send(kPktStatus);
  EXPECT_NE(notices.AllText().find("Error: Unable to send message:  \nNo device connection has been established.\n\n"),
            std::string::npos);
  EXPECT_EQ(sim.CtlRequestCount(0x0022), 0u);

  // 2: a name that matches no adapter.
  manager.Connect("No Such Adapter");
  ASSERT_TRUE(WaitStatus(2));
  EXPECT_EQ(LastStatus()->GetText(),
            "Unable to establish a connection to the device, 'No Such Adapter'.\nMake sure the device name is "
            "correct and the device is attched properly.\n\n");

  // 1: connected; connecting again to the same adapter reports nothing.
  manager.Connect(kAdapter);
  ASSERT_TRUE(WaitStatus(1));
  EXPECT_EQ(LastStatus()->GetText(), "Connection established with " + kAdapter + ".\n\n");
  manager.Connect(kAdapter);
  EXPECT_EQ(notices.Statuses().size(), 3u);
  manager.Connect("Other Adapter");
  ASSERT_TRUE(WaitStatus(2, 2));
  EXPECT_EQ(LastStatus()->GetText(), "Unable to establish a connection with 'Other Adapter'.\nA connection is "
                                     "currently established with, '" + kAdapter + "'.\n\n");
  EXPECT_TRUE(QmiDeviceManager::Instance().IsConnected());

  // A request goes out on the WDS channel and its answer comes back.
  manager.Send(kPktStatus);
  ASSERT_TRUE(WaitCounts(1, 1));  // the echo of the request written, and its answer
  EXPECT_EQ(Sent()[0]->GetMessageKey(), 0x01000022u);
  EXPECT_EQ(Answers()[0]->GetMessageKey(), 0x01020022u);
  EXPECT_EQ(Answers()[0]->GetTransactionId(), Sent()[0]->GetTransactionId());
  EXPECT_EQ(RefPtrCast<PktStatusRsp>(Answers()[0])->state, 1);
  EXPECT_EQ(sim.ClientCount(kWds), 2u);  // the watch file and the channel

  // 3: disconnected on request, channels closed, then 0 as the adapter is still there.
  const size_t zeros = notices.Statuses().size();
  manager.Disconnect();
  EXPECT_EQ(notices.Statuses()[zeros], 3);
  EXPECT_EQ(notices.StatusNotices()[zeros]->GetText(), "Successful disconnection from " + kAdapter + ".\n\n");
  EXPECT_FALSE(manager.IsChannelOpen(kWds));
  ASSERT_TRUE(WaitStatus(0, 2));
  EXPECT_EQ(LastStatus()->GetAdapters(), std::vector<std::string>{kAdapter});
  EXPECT_EQ(sim.ClientCount(kWds), 0u);

  // 4: the device goes away while connected; its name has left the list.
  manager.Connect(kAdapter);
  ASSERT_TRUE(WaitStatus(1, 2));
  manager.Send(kPktStatus);
  ASSERT_TRUE(WaitCounts(2, 2));
  EXPECT_TRUE(manager.IsChannelOpen(kWds));
  fs::remove(sys / "bus/usb/devices/1-2:1.1");
  sim.Unplug();
  ASSERT_TRUE(WaitStatus(4));
  auto detached = notices.StatusNotices();
  RefPtr<StatusNotice> four;
  for (auto& n : detached)
    if (n->GetStatus() == 4) four = n;
  EXPECT_EQ(four->GetText(), "The device, " + kAdapter + ", has been detached.\nClosing service handles...\n\n");
  EXPECT_TRUE(four->GetAdapters().empty());
  ASSERT_TRUE(notices.WaitUntil([&] { return !QmiDeviceManager::Instance().IsConnected(); }));
  EXPECT_FALSE(manager.IsChannelOpen(kWds));
  manager.Send(kPktStatus);
  EXPECT_NE(notices.Texts().back().find("No device connection has been established."), std::string::npos);
}

struct SocketModem : ManagerFixture {
  modemsim::QmiSimulator sim;
  void SetUp() override {
    ASSERT_TRUE(sim.ListenSocket((dir.path / "qmi.sock").string()));
    ASSERT_TRUE(sim.RegisterAdapter(simFolder.string(), "modem", "Sim Modem"));
    SetAdapterSource("", "/dev", simFolder.string());
    ASSERT_TRUE(manager.Start());
    // The list may hold the adapter already from an earlier test.
    ASSERT_TRUE(notices.WaitUntil([] {
      return QmiDeviceManager::Instance().GetAdapterNames() == std::vector<std::string>{"Sim Modem"};
    }));
    manager.Connect("Sim Modem");
    ASSERT_TRUE(WaitStatus(1));
  }
};

TEST_F(SocketModem, ChannelsOpenOnDemandAndReopenAfterFailures) {
  manager.Send(kPktStatus);
  ASSERT_TRUE(WaitCounts(1, 1));
  const size_t allocations = sim.CtlRequestCount(0x0022);
  manager.Send(kPktStatus);  // the second request reuses the channel
  ASSERT_TRUE(WaitCounts(2, 2));
  EXPECT_EQ(sim.CtlRequestCount(0x0022), allocations);

  // A refused answer is still a response; a dropped one never arrives.
  sim.RefuseNext(kWds, 0x0022, 15);
  manager.Send(kPktStatus);
  ASSERT_TRUE(WaitCounts(3, 3));
  EXPECT_EQ(RefPtrCast<PktStatusRsp>(Answers()[2])->resultCode, 1);
  EXPECT_EQ(RefPtrCast<PktStatusRsp>(Answers()[2])->errorCode, 15);
  sim.DropNext(kWds, 0x0022);
  manager.Send(kPktStatus);
  manager.Send(kPktStatus);
  ASSERT_TRUE(WaitCounts(5, 4));
  EXPECT_EQ(Answers()[3]->GetTransactionId(), Sent()[4]->GetTransactionId());

  // Answers held back come in the order they were asked for.
  sim.HoldAnswers(true);
  manager.Send(kPktStatus);
  manager.Send(kPktStatus);
  ASSERT_TRUE(WaitCounts(7, 4));
  EXPECT_EQ(Answers().size(), 4u);
  sim.HoldAnswers(false);
  sim.ReleaseAnswers();
  ASSERT_TRUE(WaitCounts(7, 6));
  EXPECT_EQ(Answers()[4]->GetTransactionId(), Sent()[5]->GetTransactionId());
  EXPECT_EQ(Answers()[5]->GetTransactionId(), Sent()[6]->GetTransactionId());

  // A message of no known class is reported by the factory and dropped; the
  // receive thread goes on.
  sim.InjectIndication(kWds, 0x0999, {});
  manager.Send(kPktStatus);
  ASSERT_TRUE(WaitCounts(8, 7));
  EXPECT_NE(notices.AllText().find("Message buffer cannot be matched to a known message.\n  Service Type: WDS\n  "
                                   "Control Type: 4\n  Transaction Id: 0\n  Message Type: 999\n"),
            std::string::npos);

  // A status 3 closes every channel; after a new connection the next request
  // opens its channel again.
  manager.Disconnect();
  EXPECT_FALSE(manager.IsChannelOpen(kWds));
  manager.Connect("Sim Modem");
  ASSERT_TRUE(WaitStatus(1, 2));
  manager.Send(kPktStatus);
  ASSERT_TRUE(WaitCounts(9, 8));
  EXPECT_TRUE(manager.IsChannelOpen(kWds));
}

TEST_F(SocketModem, PasswordsStayOutOfEveryReport) {
  // A request whose build fails quotes its text with the password masked.
  manager.Send("TEST_WDS_START_NETWORK_INTERFACE_REQ{Password hunter2 Bogus 1}");
  manager.Send("TEST_WDS_START_NETWORK_INTERFACE_REQ{ApnName internet Password hunter2}");
  // The modem gets the real bytes.
  ASSERT_TRUE(notices.WaitUntil([&] { return sim.Modem().LastPassword() == "hunter2"; }));
  ASSERT_TRUE(WaitMessages(1));  // the modem got the real bytes
  EXPECT_EQ(notices.AllText().find("hunter2"), std::string::npos);
  std::ostringstream printed;
  notices.Messages()[0]->Print(printed);
  notices.Messages()[0]->PrintMsgBuf(printed);
  EXPECT_EQ(printed.str().find("hunter2"), std::string::npos);
}

TEST_F(SocketModem, BadBytesFromTheDeviceAreReportedAndTheChannelKeepsWorking) {
  manager.Send(kPktStatus);
  ASSERT_TRUE(WaitCounts(1, 1));
  notices.Clear();
  const std::vector<uint8_t> empty = platform::BuildQmuxFrame(platform::kQmuxFromDevice, kWds, 0xFF, nullptr, 0);
  const auto ind = sim.Modem().SignalIndication();
  sim.SendRaw({0x01, 0xFF, 0xFF, 0x80, 0x01, 0x01});                                 // huge length
  sim.SendRaw({0x5A, 0xA5, 0x00, 0x13});                                             // random bytes
  sim.SendRaw(platform::BuildQmuxFrame(platform::kQmuxFromDevice, 0x42, 1, ind.sdu.data(), ind.sdu.size()));
  sim.SendRaw(platform::BuildQmuxFrame(platform::kQmuxFromDevice, kWds, 0x66, ind.sdu.data(), ind.sdu.size()));
  sim.SendRaw(empty);  // an empty message: nothing is delivered
  manager.Send(kPktStatus);
  ASSERT_TRUE(WaitCounts(1, 1));
  EXPECT_EQ(Answers()[0]->GetMessageKey(), 0x01020022u);
  const std::string all = notices.AllText();
  EXPECT_NE(all.find("malformed QMUX frame"), std::string::npos) << all;
  EXPECT_NE(all.find("message for service 0x42, client 0x01 has no client; disregarded"), std::string::npos);
  EXPECT_NE(all.find("message for service 0x01, client 0x66 has no client; disregarded"), std::string::npos);
  EXPECT_EQ(all.find("create message from MsgBuf"), std::string::npos) << all;
  for (const auto& t : notices.Texts()) EXPECT_EQ(t.rfind("Warning: ", 0), 0u) << t;
  EXPECT_TRUE(manager.IsChannelOpen(kWds));
}

TEST(DeviceAccess, FindsTheControlDeviceByFriendlyNameElseDescription) {
  TempDir dir;
  const std::string folder = (dir.path / "sim").string();
  using Fields = std::vector<std::pair<std::string, std::string>>;
  platform::RegisterSimulatedDevice(folder, "a", Fields{{"kind", "usb-interface"}, {"description", "Shared Desc"},
                                                        {"friendly_name", "Modem A"}, {"qmi", "unix:/tmp/a"}});
  platform::RegisterSimulatedDevice(folder, "b", Fields{{"kind", "usb-interface"}, {"description", "Modem B"},
                                                        {"qmi", "/dev/cdc-wdm7"}});
  platform::RegisterSimulatedDevice(folder, "c", Fields{{"kind", "usb-interface"}, {"description", "No Qmi"}});
  SetAdapterSource("", "/dev", folder);
  struct Case {
    std::string name;
    bool found;
    std::string control;
  } cases[] = {
      {"Modem A", true, "unix:/tmp/a"},      // the friendly name decides
      {"Shared Desc", false, ""},            // a description behind a friendly name is not looked at
      {"Modem B", true, "/dev/cdc-wdm7"},    // no friendly name: the description
      {"modem b", false, ""},                // names compare exactly
      {"No Qmi", false, ""},                 // an interface without a QMI device
  };
  for (const auto& c : cases) {
    std::string control;
    EXPECT_EQ(FindControlFileName(c.name, control), c.found) << c.name;
    EXPECT_EQ(control, c.control) << c.name;
  }
  EXPECT_EQ(OpenServiceFile("Nobody", 1), kInvalidQmiHandle);
  uint32_t written = 7;
  const uint8_t byte = 0;
  EXPECT_FALSE(WriteServiceFile(12345, &byte, 0, written));
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(WriteServiceFile(12345, nullptr, 4, written));
  EXPECT_FALSE(CloseDeviceHandle(12345));
}

TEST(QmiService, ReportsOfAChannelThatCannotOpenOrWrite) {
  TempDir dir;
  SetAdapterSource("", "/dev", (dir.path / "none").string());
  ReportCollector notices;
  QmiService channel(2);
  EXPECT_TRUE(channel.Close());  // not open: nothing to do
  EXPECT_FALSE(channel.Open("Absent Adapter"));
  EXPECT_FALSE(channel.IsOpen());
  EXPECT_EQ(notices.AllText(), "Error: Unable to open service:\n  Device Name: Absent Adapter\n  Service Type: DMS\n\n");
  notices.Clear();
  const uint8_t bytes[] = {0x00, 0x01, 0x00, 0x21, 0x00, 0x00, 0x00};
  EXPECT_FALSE(channel.Send(MsgBuf(bytes, sizeof bytes)));
  EXPECT_EQ(notices.AllText(),
            "Error: Message buffer was not sent successfully:\n  Service Type: DMS\n"
            "Buffer (7 bytes): \n0000: 00 01 00 21 00 00 00 \n\n");
  auto texts = notices.Texts();
  EXPECT_EQ(texts.size(), 1u);
}

TEST_F(ManagerFixture, AdapterListFollowsTheAttachedModems) {
  fs::create_directories(simFolder);
  SetAdapterSource("", "/dev", simFolder.string());
  using Fields = std::vector<std::pair<std::string, std::string>>;
  auto adapter = [](const std::string& hardwareId, const std::string& friendly) {
    return Fields{{"kind", "usb-interface"}, {"hardware_id", hardwareId}, {"friendly_name", friendly}};
  };
  platform::RegisterSimulatedDevice(simFolder.string(), "b", adapter("usb\\vid_1614&pid_7002&mi_01", "Modem B"));
  platform::RegisterSimulatedDevice(simFolder.string(), "x", adapter("USB\\VID_1614&PID_7002&MI_02", "Not QMI"));
  ASSERT_TRUE(manager.Start());
  ASSERT_TRUE(notices.WaitUntil([&] {
    return !notices.StatusNotices().empty() && LastStatus()->GetAdapters() == std::vector<std::string>{"Modem B"};
  }));
  const size_t before = notices.Statuses().size();
  // A second modem: both names, in enumeration order, in one status 0.
  platform::RegisterSimulatedDevice(simFolder.string(), "a", adapter("USB\\VID_1614&PID_7002&MI_01", "Modem A"));
  ASSERT_TRUE(notices.WaitUntil([&] { return notices.Statuses().size() > before; }));
  EXPECT_EQ(LastStatus()->GetStatus(), 0);
  EXPECT_EQ(LastStatus()->GetAdapters(), (std::vector<std::string>{"Modem A", "Modem B"}));
  // A change that leaves the list as it was makes no notice.
  platform::RegisterSimulatedDevice(simFolder.string(), "y", adapter("USB\\VID_9999&PID_0001&MI_01", "Other"));
  platform::UnregisterSimulatedDevice((simFolder / "b.dev").string());
  ASSERT_TRUE(notices.WaitUntil([&] { return LastStatus()->GetAdapters() == std::vector<std::string>{"Modem A"}; }));
  // One notice per list seen: {A, B} once, then {A}; the unrelated device changed nothing.
  auto all = notices.StatusNotices();
  ASSERT_EQ(all.size(), before + 2);
  EXPECT_EQ(all[before + 1]->GetAdapters(), std::vector<std::string>{"Modem A"});
}
