// The simulated modem's packet-data session controls: a start held until an
// abort names it, refused aborts, network drops, the statistics period and
// the growing traffic counts, the adapter record; and what qmicli reaches of
// them.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/devices/DeviceList.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/qmi/QmiSimTraffic.h"
#include "tools/modem-sim/qmi/QmiSimulator.h"

// Most of these tests pass hand-built request SDUs straight to QmiSimModem and check the answers
// by byte position, so no connection or thread takes part in the exchange. The modem keeps its
// session, held start and statistics period between calls, which makes the order of requests in a
// test part of what it checks. The traffic and adapter tests wrap the same modem in a
// QmiSimulator. The last test runs qmicli as a child process on the simulator's pseudo-terminal
// and looks for phrases in its printed text.
extern char** environ;

using modemsim::QmiSimModem;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds the seven header bytes, then the TLVs. Two-byte fields go low byte first: Request(40,
// 0x0020) gives 00 28 00 20 00 00 00, the last two being the TLV length.
Bytes Request(uint16_t tid, uint16_t id, const Bytes& tlvs = {}) {
  Bytes sdu{0x00, uint8_t(tid), uint8_t(tid >> 8), uint8_t(id), uint8_t(id >> 8), uint8_t(tlvs.size()),
            uint8_t(tlvs.size() >> 8)};
  sdu.insert(sdu.end(), tlvs.begin(), tlvs.end());
  return sdu;
}
Bytes Tlv(uint8_t type, const Bytes& value) {
  Bytes out;
  QmiSimModem::AddTlv(out, type, value);
  return out;
}
// (message id, result, error) of a response SDU.
std::tuple<int, int, int> Answer(const Bytes& sdu) {
  // After the seven header bytes the result TLV spends bytes 7 to 9 on its type and length, so the
  // result starts at 10 and the error at 12. The SDU must hold at least 14 bytes, since the
  // indexes are not checked.
  return {sdu[3] | sdu[4] << 8, sdu[10] | sdu[11] << 8, sdu[12] | sdu[13] << 8};
}

}  // namespace

TEST(QmiSimSession, AHeldStartFailsWhenItsAbortArrives) {
  QmiSimModem modem;
  modem.HoldNextStart(true);
  EXPECT_TRUE(modem.Handle(1, 3, Request(40, 0x0020)).empty());  // held: no answer
  EXPECT_TRUE(modem.StartHeld());
  // An abort naming another transaction is refused (Invalid Transaction ID).
  auto out = modem.Handle(1, 3, Request(41, 0x0002, Tlv(0x01, {39, 0})));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(Answer(out[0].sdu), std::make_tuple(0x0002, 1, 22));
  // This abort has its own transaction id, 42, and names the held start's id, 40, in its TLV.
  out = modem.Handle(1, 3, Request(42, 0x0002, Tlv(0x01, {40, 0})));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(Answer(out[0].sdu), std::make_tuple(0x0002, 0, 0));
  // One request yields two answers, the abort's own first and then the one the start had been
  // waiting for.
  EXPECT_EQ(Answer(out[1].sdu), std::make_tuple(0x0020, 1, 4));  // the start: Aborted
  // Byte 1 is the low byte of the transaction id. The late answer must carry the start's 40, not
  // the abort's 42, or a client could not match it.
  EXPECT_EQ(out[1].sdu[1], 40);
  EXPECT_EQ(out[1].clientId, 3);
  EXPECT_FALSE(modem.StartHeld());
  EXPECT_FALSE(modem.SessionActive());
  // The next start is answered again.
  out = modem.Handle(1, 3, Request(43, 0x0020));
  EXPECT_EQ(Answer(out[0].sdu), std::make_tuple(0x0020, 0, 0));
}

TEST(QmiSimSession, NetworkDropsAndTheStatisticsPeriod) {
  QmiSimModem modem;
  modem.Handle(1, 1, Request(1, 0x0020));
  ASSERT_TRUE(modem.SessionActive());
  auto ind = modem.NetworkDrop(1, 1);  // reconfiguring: the session stays
  EXPECT_TRUE(modem.SessionActive());
  EXPECT_EQ(ind.sdu[0], 0x04);
  EXPECT_EQ(Bytes(ind.sdu.end() - 2, ind.sdu.end()), (Bytes{1, 1}));
  // The first argument is unchanged; a second argument of 0 instead of 1 is what ends the session.
  modem.NetworkDrop(1, 0);
  EXPECT_FALSE(modem.SessionActive());
  EXPECT_EQ(modem.StatisticsPeriod(), 0);
  // The first value byte is the period, 2; the other four are 0x3F, low byte first.
  modem.Handle(1, 1, Request(2, 0x0001, Tlv(0x11, {2, 0x3F, 0, 0, 0})));
  EXPECT_EQ(modem.StatisticsPeriod(), 2);
  modem.Handle(1, 1, Request(3, 0x0000));  // reset
  EXPECT_EQ(modem.StatisticsPeriod(), 0);
}

TEST(QmiSimSession, TrafficCountsGrowAndStartAgainWithEachSession) {
  modemsim::QmiSimulator sim;
  // 3 and 5 are what each successful step adds to the sent and received counts, so two steps give
  // 6 and 10.
  modemsim::QmiSimTraffic traffic(sim, 3, 5);
  EXPECT_FALSE(traffic.Step());  // no session
  sim.Modem().Handle(1, 1, Request(1, 0x0020));
  EXPECT_FALSE(traffic.Step());  // no statistics asked for
  sim.Modem().Handle(1, 1, Request(2, 0x0001, Tlv(0x11, {1, 0x3F, 0, 0, 0})));
  EXPECT_TRUE(traffic.Step());
  EXPECT_TRUE(traffic.Step());
  EXPECT_EQ(traffic.TxCount(), 6u);
  EXPECT_EQ(traffic.RxCount(), 10u);
  sim.Modem().NetworkDrop(1, 0);
  EXPECT_FALSE(traffic.Step());
  // The statistics request is not repeated here: the period outlives a dropped session, so a new
  // start is enough for Step to succeed. The count is then 3 rather than 9, because it began again
  // at zero.
  sim.Modem().Handle(1, 1, Request(3, 0x0020));
  EXPECT_TRUE(traffic.Step());
  EXPECT_EQ(traffic.TxCount(), 3u);
}

TEST(QmiSimSession, TheAdapterRecordNamesItsInterfaceAndTakesANewName) {
  testsupport::TempDir dir("qmi-sim-adapter");
  modemsim::QmiSimulator sim;
  ASSERT_TRUE(sim.ListenSocket((dir.path / "q.sock").string()));
  ASSERT_TRUE(sim.RegisterAdapter((dir.path / "dev").string(), "m", "First Name", "Desc", "wwan7"));
  // Opens the file anew on each call, so a rewritten record is seen.
  auto read = [&] {
    std::ifstream in(dir.path / "dev" / "m.dev");
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_NE(read().find("net=wwan7\n"), std::string::npos);
  ASSERT_TRUE(sim.SetAdapterFriendlyName("Second Name"));
  EXPECT_NE(read().find("friendly_name=Second Name\n"), std::string::npos);
  EXPECT_NE(read().find("net=wwan7\n"), std::string::npos);
  sim.Unplug();
  EXPECT_FALSE(std::filesystem::exists(dir.path / "dev" / "m.dev"));
}

namespace {

// Returns standard output and standard error together, because qmicli's failure text is checked
// too. The result is empty if the pipe or the spawn fails. args[0] must be a full path, as
// posix_spawn does not search PATH.
std::string RunTool(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string out;
  if (rc == 0) {
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    // The child is reaped only after the pipe is drained; waiting first could block forever once
    // its output filled the pipe.
    int status;
    ::waitpid(pid, &status, 0);
  }
  ::close(fds[0]);
  return out;
}

}  // namespace

TEST(QmiSimSessionWithQmicli, ARefusedStartAndANetworkDrop) {
  if (::access("/usr/bin/qmicli", X_OK) != 0 || ::access("/usr/bin/timeout", X_OK) != 0)
    GTEST_SKIP() << "qmicli (libqmi-utils) is not installed";
  modemsim::QmiSimulator sim;
  const std::string pty = sim.OpenPty();
  ASSERT_FALSE(pty.empty());
  auto ask = [&](const std::string& option) {
    // timeout ends a qmicli that hangs after 20 seconds, which also ends the read in RunTool.
    return RunTool({"/usr/bin/timeout", "20", "/usr/bin/qmicli", "-d", pty, "--device-open-qmi", option});
  };
  // The refusal is used up by one request, so the first start fails with error 15, printed as
  // OutOfCall, and the identical second one succeeds.
  sim.RefuseNext(1, 0x0020, 15);
  std::string out = ask("--wds-start-network=apn=internet");
  EXPECT_NE(out.find("OutOfCall"), std::string::npos) << out;
  EXPECT_FALSE(sim.Modem().SessionActive());
  out = ask("--wds-start-network=apn=internet");
  EXPECT_NE(out.find("Network started"), std::string::npos) << out;
  // NetworkDrop changes the modem's state while the argument is evaluated; the next qmicli run
  // reads that state.
  sim.Inject(sim.Modem().NetworkDrop(1, 0));
  out = ask("--wds-get-packet-service-status");
  EXPECT_NE(out.find("Connection status: 'disconnected'"), std::string::npos) << out;
}
