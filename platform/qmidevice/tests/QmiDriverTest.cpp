// The QMI driver stand-in over a socketpair, with the simulated modem (or a
// raw peer) on the other end.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "platform/qmidevice/QmiDriver.h"
#include "platform/qmidevice/QmuxDevice.h"
#include "platform/qmidevice/QmuxParser.h"
#include "tools/modem-sim/qmi/QmiSimulator.h"

using namespace platform;

namespace {

constexpr uint8_t kWds = 1, kDms = 2, kNas = 3;

// Builds a service message with its 7-byte header, whose transaction id has 16 bits, unlike the
// control service's 8. Request(11, 0x0022) gives 00 0B 00 22 00 00 00. The tlvs are taken as
// ready-made bytes.
std::vector<uint8_t> Request(uint16_t tid, uint16_t messageId, std::vector<uint8_t> tlvs = {}) {
  std::vector<uint8_t> sdu{0x00, static_cast<uint8_t>(tid), static_cast<uint8_t>(tid >> 8),
                           static_cast<uint8_t>(messageId), static_cast<uint8_t>(messageId >> 8),
                           static_cast<uint8_t>(tlvs.size()), static_cast<uint8_t>(tlvs.size() >> 8)};
  sdu.insert(sdu.end(), tlvs.begin(), tlvs.end());
  return sdu;
}

// These two fit the 7-byte service header only, not control messages, and expect at least five and
// three bytes.
uint16_t MessageId(const std::vector<uint8_t>& sdu) { return static_cast<uint16_t>(sdu[3] | (sdu[4] << 8)); }
uint16_t TransactionId(const std::vector<uint8_t>& sdu) { return static_cast<uint16_t>(sdu[1] | (sdu[2] << 8)); }

// Collects the device's diagnostic lines. The sink is called from the reader thread while the test
// reads the count, hence the mutex; it captures this, so the object must outlive the device.
struct Diagnostics {
  std::mutex m;
  std::vector<std::string> lines;
  QmuxDevice::Diagnostic Sink() {
    return [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(m);
      lines.push_back(line);
    };
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(m);
    return lines.size();
  }
};

// The dashboard's end of a socketpair as a named device, the simulator on the other.
struct SimPair : ::testing::Test {
  modemsim::QmiSimulator sim;
  // Declared before device, so the fixture drops its device reference before the sink's target is
  // destroyed.
  Diagnostics diag;
  std::shared_ptr<QmuxDevice> device;
  QmiDriver& driver = QmiDriver::Instance();
  const std::string name = "test:pair";

  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
    sim.AttachFd(fds[1]);
    // The device takes over fds[0] and closes it in its destructor.
    device = QmuxDevice::Adopt(fds[0], name, diag.Sink());
    driver.AddDevice(name, device);
  }
  void TearDown() override {
    driver.AddDevice(name, nullptr);
    // The driver is one instance for the whole process, so a handle left open by a test would
    // carry over into the next; this check catches it.
    EXPECT_EQ(driver.OpenHandleCount(), 0u);
  }
  QmiHandle OpenService(uint8_t service) {
    QmiHandle control = driver.OpenControl(name);
    EXPECT_NE(control, kInvalidQmiHandle);
    std::string file;
    EXPECT_TRUE(driver.GetServiceFileName(control, service, file));
    // The control handle is needed only to get the name, so the service is opened after it has
    // closed.
    driver.Close(control);
    return driver.OpenService(file);
  }
  bool Send(QmiHandle h, const std::vector<uint8_t>& sdu) {
    uint32_t written = 0;
    return driver.Write(h, sdu.data(), static_cast<uint32_t>(sdu.size()), written) && written == sdu.size();
  }
  std::vector<uint8_t> Receive(QmiHandle h) {
    std::vector<uint8_t> msg;
    // Without a stop event this blocks until a message or an error comes, so a message that never
    // arrives hangs the test instead of failing it.
    EXPECT_EQ(driver.Read(h, msg, nullptr), QmiDriver::Result::kOk);
    return msg;
  }
};

}  // namespace

TEST_F(SimPair, ClientIdsAreAllocatedAndReleasedPerService) {
  std::vector<QmiHandle> handles;
  // kWds appears twice to get two client ids on one service.
  for (uint8_t service : {kWds, kDms, kNas, kWds}) {
    handles.push_back(OpenService(service));
    ASSERT_NE(handles.back(), kInvalidQmiHandle);
  }
  EXPECT_EQ(sim.ClientCount(kWds), 2u);
  EXPECT_EQ(sim.ClientCount(kDms), 1u);
  EXPECT_EQ(sim.ClientCount(kNas), 1u);
  EXPECT_EQ(sim.CtlRequestCount(kCtlAllocateClientId), 4u);
  for (QmiHandle h : handles) EXPECT_TRUE(driver.Close(h));
  EXPECT_FALSE(driver.Close(handles[0]));  // closed already
  // Still four after the repeated close above: a client id is released once only. The count can be
  // checked at once because releasing a client waits for the device's answer.
  EXPECT_EQ(sim.CtlRequestCount(kCtlReleaseClientId), 4u);
  for (uint8_t service : {kWds, kDms, kNas}) EXPECT_EQ(sim.ClientCount(service), 0u);
}

TEST_F(SimPair, ResponsesReachTheirClientAndBroadcastsEveryClientOfTheService) {
  QmiHandle wds1 = OpenService(kWds), wds2 = OpenService(kWds), nas = OpenService(kNas);
  // All three requests go out before anything is read, so each answer has to find its reader by
  // service and client id.
  ASSERT_TRUE(Send(wds1, Request(11, 0x0022)));
  ASSERT_TRUE(Send(wds2, Request(12, 0x0023)));
  ASSERT_TRUE(Send(nas, Request(13, 0x0020)));
  auto a = Receive(wds1), b = Receive(wds2), c = Receive(nas);
  EXPECT_EQ(TransactionId(a), 11);
  EXPECT_EQ(MessageId(a), 0x0022);
  EXPECT_EQ(TransactionId(b), 12);
  EXPECT_EQ(TransactionId(c), 13);
  // In service messages 0x02 marks a response, where the control service uses 0x01.
  EXPECT_EQ(c[0], 0x02);
  // A NAS broadcast reaches the NAS client only; a WDS broadcast both WDS clients.
  sim.Inject(sim.Modem().SignalIndication());
  sim.Inject(sim.Modem().StatisticsIndication(10, 20));
  EXPECT_EQ(MessageId(Receive(nas)), 0x0002);
  EXPECT_EQ(MessageId(Receive(wds1)), 0x0001);
  EXPECT_EQ(MessageId(Receive(wds2)), 0x0001);
  for (QmiHandle h : {wds1, wds2, nas}) driver.Close(h);
}

TEST_F(SimPair, TwoMessagesInOneReadAndOneSplitAcrossReads) {
  QmiHandle nas = OpenService(kNas);
  const auto ind = sim.Modem().SignalIndication();
  const auto frame = BuildQmuxFrame(kQmuxFromDevice, kNas, 0xFF, ind.sdu.data(), ind.sdu.size());
  std::vector<uint8_t> two = frame;
  // Both frames travel in one packet and so arrive in a single read; the parser's loop has to emit
  // two messages from it.
  two.insert(two.end(), frame.begin(), frame.end());
  sim.SendRaw(two);
  EXPECT_EQ(Receive(nas), ind.sdu);
  EXPECT_EQ(Receive(nas), ind.sdu);
  // Four bytes hold the marker, the length and the flags: enough to pass the parser's first checks
  // but not a whole frame, so they must wait in its buffer.
  sim.SendRaw(std::vector<uint8_t>(frame.begin(), frame.begin() + 4));
  sim.SendRaw(std::vector<uint8_t>(frame.begin() + 4, frame.end()));
  EXPECT_EQ(Receive(nas), ind.sdu);
  EXPECT_EQ(diag.Count(), 0u);
  driver.Close(nas);
}

TEST_F(SimPair, BadInputFromTheDeviceIsReportedAndTheClientKeepsWorking) {
  QmiHandle dms = OpenService(kDms);
  const auto ind = sim.Modem().PowerIndication();
  // Traced through the parser, the second entry leaves its last 0x01 behind as a possible marker.
  // Joined to the third entry it reads as length 0xADDE = 44510, so those 7 bytes are skipped
  // together. The last three entries are well-formed frames that are turned down later, in
  // OnFrame.
  const std::vector<std::vector<uint8_t>> junk = {
      {0x01, 0x03, 0x00, 0x80},                              // length below a header
      {0x01, 0xFF, 0xFF, 0x80, 0x02, 0x01},                  // huge length
      {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11},                  // random bytes
      BuildQmuxFrame(kQmuxFromDevice, 0x42, 0x01, ind.sdu.data(), ind.sdu.size()),  // unknown service
      BuildQmuxFrame(kQmuxFromDevice, kDms, 0x77, ind.sdu.data(), ind.sdu.size()),  // client never allocated
      BuildQmuxFrame(kQmuxFromDevice, 0x00, 0x00, nullptr, 0),                      // empty control message
  };
  for (const auto& bytes : junk) sim.SendRaw(bytes);
  sim.Inject(ind);
  EXPECT_EQ(Receive(dms), ind.sdu);
  // The six entries give one line each, and the reader handled them all before the indication just
  // received, so the count is settled by now.
  EXPECT_GE(diag.Count(), 5u);
  // And requests still get their answers.
  ASSERT_TRUE(Send(dms, Request(99, 0x0021)));
  EXPECT_EQ(TransactionId(Receive(dms)), 99);
  driver.Close(dms);
}

TEST_F(SimPair, RemovalEndsReadsAndSignalsTheDeviceEvent) {
  QmiHandle wds = OpenService(kWds), nas = OpenService(kNas);
  auto stop = Event::Create(false, false);
  std::thread unplug([&] { sim.Unplug(); });
  uint32_t mask = 0;
  EXPECT_EQ(driver.WaitDeviceEvent(wds, stop.get(), mask), QmiDriver::Result::kOk);
  EXPECT_EQ(mask & kQmiEventRemoved, kQmiEventRemoved);
  unplug.join();
  std::vector<uint8_t> msg;
  // The removal event is set after the clients have been told, so this read fails without waiting.
  EXPECT_EQ(driver.Read(nas, msg, stop.get()), QmiDriver::Result::kError);
  EXPECT_EQ(QmiDriver::LastError(), ENODEV);
  EXPECT_FALSE(Send(wds, Request(1, 0x0022)));
  EXPECT_TRUE(device->IsRemoved());
  // Closing sends no release request now, because a removed device could not answer it.
  driver.Close(wds);
  driver.Close(nas);
}

TEST_F(SimPair, AStopEventCancelsAWaitingRead) {
  QmiHandle dms = OpenService(kDms);
  auto stop = Event::Create(false, false);
  std::vector<uint8_t> msg;
  std::thread reader([&] { EXPECT_EQ(driver.Read(dms, msg, stop.get()), QmiDriver::Result::kCancelled); });
  // It does not matter whether the reader is already waiting: the event stays signalled until a
  // wait takes it.
  stop->Set();
  reader.join();
  uint32_t mask = 0;
  // The event resets itself when the read consumes it, so the second wait needs a new signal.
  stop->Set();
  EXPECT_EQ(driver.WaitDeviceEvent(dms, stop.get(), mask), QmiDriver::Result::kCancelled);
  driver.Close(dms);
}

TEST(QmuxFraming, TheHostFramesEveryWriteAndStripsEveryRead) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
  auto device = QmuxDevice::Adopt(fds[0], "test:raw");
  QmiDriver& driver = QmiDriver::Instance();
  driver.AddDevice("test:raw", device);
  // The control service needs no client id: its file opens without a request.
  QmiHandle control = driver.OpenControl("test:raw");
  std::string file;
  ASSERT_TRUE(driver.GetServiceFileName(control, 0, file));
  QmiHandle ctl = driver.OpenService(file);
  ASSERT_NE(ctl, kInvalidQmiHandle);
  const std::vector<uint8_t> sdu = {0x00, 0x05, 0x27, 0x00, 0x00, 0x00};  // CTL sync, transaction 5
  uint32_t written = 0;
  ASSERT_TRUE(driver.Write(ctl, sdu.data(), 6, written));
  uint8_t got[64];
  // A SOCK_SEQPACKET read returns one packet, here the whole frame: 6 header bytes and 6 of SDU.
  ASSERT_EQ(::read(fds[1], got, sizeof got), 12);
  const std::vector<uint8_t> framed = {0x01, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x27, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(got, got + 12), framed);
  // The device's indication to the control service comes back without its frame.
  const std::vector<uint8_t> ind = {0x01, 0x0B, 0x00, 0x80, 0x00, 0x00, 0x02, 0x01, 0x27, 0x00, 0x00, 0x00};
  ASSERT_EQ(::write(fds[1], ind.data(), ind.size()), 12);
  std::vector<uint8_t> msg;
  ASSERT_EQ(driver.Read(ctl, msg, nullptr), QmiDriver::Result::kOk);
  EXPECT_EQ(msg, std::vector<uint8_t>(ind.begin() + 6, ind.end()));
  driver.Close(ctl);
  driver.Close(control);
  driver.AddDevice("test:raw", nullptr);
  ::close(fds[1]);
}

TEST_F(SimPair, DelayedAnswersStillArrive) {
  // Set before the service is opened, so it is in force for the client id request as well.
  sim.SetAnswerDelay(30);
  QmiHandle dms = OpenService(kDms);
  ASSERT_TRUE(Send(dms, Request(21, 0x0025)));
  ASSERT_TRUE(Send(dms, Request(22, 0x0026)));
  EXPECT_EQ(TransactionId(Receive(dms)), 21);
  EXPECT_EQ(TransactionId(Receive(dms)), 22);
  driver.Close(dms);
}

TEST(QmuxDevice, AClientIdRequestToAVanishedDeviceFailsAtOnce) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
  auto device = QmuxDevice::Adopt(fds[0], "test:gone");
  // The peer answers nothing and goes away while the request waits.
  std::thread peer([&] {
    uint8_t buf[64];
    // Reading first makes sure the request has been sent before the socket closes. The end of file
    // then wakes the waiting transaction, which gives ENODEV instead of running into the 5000 ms
    // time-out.
    [[maybe_unused]] ssize_t n = ::read(fds[1], buf, sizeof buf);
    ::close(fds[1]);
  });
  int error = 0;
  EXPECT_EQ(device->OpenClient(1, error), nullptr);
  EXPECT_EQ(error, ENODEV);
  peer.join();
  EXPECT_TRUE(device->IsRemoved());
  // The device is already marked removed, so this call fails before it sends a request.
  EXPECT_EQ(device->OpenClient(2, error), nullptr);
  EXPECT_EQ(error, ENODEV);
}

TEST_F(SimPair, EventReportsAreSentOnlyOnceAsked) {
  QmiHandle nas = OpenService(kNas);
  sim.SetSignal(-90, 5);  // nobody asked yet: nothing is sent
  // NAS set event report: ReportSigStrength 1, one range limit -80.
  ASSERT_TRUE(Send(nas, Request(31, 0x0002, {0x10, 0x03, 0x00, 0x01, 0x01, 0xB0})));
  // Messages are read in order of arrival, so getting the answer first shows that the earlier
  // signal change queued nothing.
  EXPECT_EQ(TransactionId(Receive(nas)), 31);
  sim.SetSignal(-60, 5);
  const auto ind = Receive(nas);
  EXPECT_EQ(ind[0], 0x04);
  EXPECT_EQ(MessageId(ind), 0x0002);
  // Index 10 is the first value byte: 7 header bytes, then 3 for the TLV's type and length. -60
  // travels as 0xC4.
  EXPECT_EQ(static_cast<int8_t>(ind[10]), -60);
  driver.Close(nas);
}
