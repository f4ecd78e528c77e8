// The simulated modem's QMI device against a real QMI client (qmicli from
// libqmi) over a pseudo-terminal, and its session state through the bytes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tools/modem-sim/qmi/QmiSimulator.h"

// Checks the simulated modem from two sides. The fixture tests run qmicli once per question on a
// pseudo-terminal and search its output, while the simulator stays alive in the test process, so
// modem state carries over from one run to the next. They are skipped where qmicli or timeout is
// not found. The last test needs neither program: it hands raw SDUs to a QmiSimModem and compares
// the answer bytes.
extern char** environ;

namespace {

// The first directory holding an executable of that name wins. An empty result means not found,
// which SetUp turns into a skip.
std::string FindProgram(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// Runs `args` (absolute program path first) and returns its standard output.
std::string RunProgram(const std::vector<std::string>& args, int& status) {
  int pipeFds[2];
  // Close-on-exec keeps the child from inheriting the original pipe ends; the copy that dup2 makes
  // on descriptor 1 stays open. The read loop can then end when the child exits.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  // Diagnostics are discarded so that only standard output reaches the searches.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  std::string out;
  if (rc == 0) {
    char buf[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::waitpid(pid, &status, 0);
  }
  ::close(pipeFds[0]);
  return out;
}

// Each test gets its own simulator and pseudo-terminal, so counters and session state start fresh.
struct Qmicli : ::testing::Test {
  modemsim::QmiSimulator sim;
  std::string qmicli = FindProgram("qmicli");
  std::string timeout = FindProgram("timeout");
  std::string pty;
  void SetUp() override {
    if (qmicli.empty() || timeout.empty()) GTEST_SKIP() << "qmicli (libqmi-utils) is not installed";
    pty = sim.OpenPty();
    ASSERT_FALSE(pty.empty());
  }
  std::string Ask(const std::string& option) {
    // -1 does not count as a normal exit, so if the program could not be started and the status
    // was never written, the check below fails.
    int status = -1;
    // A run cut off after 20 seconds makes timeout exit with a nonzero status, which fails the
    // check as well.
    std::string out = RunProgram({timeout, "20", qmicli, "-d", pty, "--device-open-qmi", option}, status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << option << "\n" << out;
    return out;
  }
};

}  // namespace

TEST_F(Qmicli, ReadsTheDeviceIdentity) {
  const std::string out = Ask("--dms-get-ids");
  EXPECT_NE(out.find("ESN: '80123456'"), std::string::npos) << out;
  EXPECT_NE(out.find("IMEI: '356938035643809'"), std::string::npos) << out;
  EXPECT_NE(out.find("MEID: 'A0000012345678'"), std::string::npos) << out;
  EXPECT_NE(Ask("--dms-get-manufacturer").find("Manufacturer: 'MODEMSIM'"), std::string::npos);
  // qmicli allocated a client id for each run and released it again.
  EXPECT_EQ(sim.CtlRequestCount(0x0022), 2u);
  // Service 2 is DMS. The count is back at zero only if the releases were handled too.
  EXPECT_EQ(sim.ClientCount(2), 0u);
}

TEST_F(Qmicli, ReadsTheSignalAndServingSystem) {
  // Radio interface 4 is the one qmicli prints as 'gsm'.
  sim.Modem().SetSignal(-85, 4);
  std::string out = Ask("--nas-get-signal-strength");
  EXPECT_NE(out.find("Network 'gsm': '-85 dBm'"), std::string::npos) << out;
  out = Ask("--nas-get-serving-system");
  EXPECT_NE(out.find("Registration state: 'registered'"), std::string::npos) << out;
  EXPECT_NE(out.find("Description: 'SimNet'"), std::string::npos) << out;
}

TEST_F(Qmicli, StartsAndStopsAPacketDataSession) {
  std::string out = Ask("--wds-get-packet-service-status");
  EXPECT_NE(out.find("Connection status: 'disconnected'"), std::string::npos) << out;
  out = Ask("--wds-start-network=apn=internet,username=user,password=pass");
  EXPECT_NE(out.find("Network started"), std::string::npos) << out;
  EXPECT_TRUE(sim.Modem().SessionActive());
  EXPECT_EQ(sim.Modem().LastApn(), "internet");
  EXPECT_EQ(sim.Modem().LastPassword(), "pass");
  // The session outlives the qmicli process that started it, so a separate run can stop it, given
  // the handle read from the modem.
  out = Ask("--wds-stop-network=" + std::to_string(sim.Modem().PacketDataHandle()));
  EXPECT_NE(out.find("Network stopped"), std::string::npos) << out;
  EXPECT_FALSE(sim.Modem().SessionActive());
}

TEST(QmiSimModem, RefusesWrongCredentialsAndUnknownRequests) {
  modemsim::QmiSimModem modem;
  modem.SetRequiredCredentials("user", "secret");
  // WDS start with Username "user" and Password "wrong".
  std::vector<uint8_t> tlvs;
  modemsim::QmiSimModem::AddTlv(tlvs, 0x17, {'u', 's', 'e', 'r'});
  modemsim::QmiSimModem::AddTlv(tlvs, 0x18, {'w', 'r', 'o', 'n', 'g'});
  // Transaction 7, message 0x0020. Each TLV adds three bytes to its value, so the length is 7 + 8
  // = 15. The high length byte is fixed at zero, so the TLVs must stay below 256 bytes.
  std::vector<uint8_t> sdu{0x00, 0x07, 0x00, 0x20, 0x00, static_cast<uint8_t>(tlvs.size()), 0x00};
  sdu.insert(sdu.end(), tlvs.begin(), tlvs.end());
  auto out = modem.Handle(1, 1, sdu);
  ASSERT_EQ(out.size(), 1u);
  // Result 1, error 34 (authentication failed), then the call end reason.
  const std::vector<uint8_t> head{0x02, 0x07, 0x00, 0x20, 0x00, 0x0C, 0x00, 0x02, 0x04, 0x00, 0x01, 0x00, 0x22, 0x00};
  // The answer's length of 0x0C is seven bytes of result TLV plus five for the call end reason;
  // only the part up to the error code is compared.
  EXPECT_EQ(std::vector<uint8_t>(out[0].sdu.begin(), out[0].sdu.begin() + 14), head);
  EXPECT_FALSE(modem.SessionActive());
  // An unknown DMS message gets a failure answer; a TLV length that lies, error 1.
  out = modem.Handle(2, 1, {0x00, 0x08, 0x00, 0x77, 0x00, 0x00, 0x00});
  EXPECT_EQ(out[0].sdu[10], 0x01);
  EXPECT_EQ(out[0].sdu[12], 71);
  // The header claims five TLV bytes but none follow.
  out = modem.Handle(2, 1, {0x00, 0x09, 0x00, 0x21, 0x00, 0x05, 0x00});
  EXPECT_EQ(out[0].sdu[12], 1);
}
