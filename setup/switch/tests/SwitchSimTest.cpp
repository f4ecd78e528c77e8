// The real switch program against the simulated modem in its storage mode,
// and the dashboard starting it. The simulator runs as its own process and
// prints every SCSI command it receives ("cdb=..") before the modem's ports.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/devices/DeviceList.h"
#include "platform/win32/NamedMutex.h"
#include "tools/modem-sim/AtModem.h"
#include "tools/modem-sim/StorageMode.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

const fs::path kBin = fs::path(DASH_BINARY_DIR) / "bin";
const fs::path kModemSim = fs::path(DASH_BINARY_DIR) / "tools/modem-sim/modem-sim";

// A run folder: the simulated-device folder, the runtime folder, the
// configuration folder with the installer's key, and the install folder.
struct Machine {
  fs::path root;
  Machine() {
    char tmpl[] = "/tmp/switch-sim-XXXXXX";
    root = mkdtemp(tmpl);
    for (const char* d : {"sim", "runtime", "config/HSDPA", "install"}) fs::create_directories(root / d);
  }
  ~Machine() { fs::remove_all(root); }
  void WriteKey(const std::string& text) const { std::ofstream(root / "config/HSDPA/USB Modem.conf") << text; }
  std::vector<std::string> Env() const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string s = *e;
      if (s.rfind("XDG_RUNTIME_DIR=", 0) && s.rfind("XDG_CONFIG_HOME=", 0) && s.rfind("DASHBOARD_", 0)) env.push_back(s);
    }
    env.push_back("XDG_RUNTIME_DIR=" + (root / "runtime").string());
    env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
    env.push_back("DASHBOARD_SIM_DEVICES=" + (root / "sim").string());
    env.push_back("DASHBOARD_APP_DIR=" + root.string());
    return env;
  }
  platform::DeviceSnapshot Devices() const {
    return platform::DeviceEnumerator("", "/dev", (root / "sim").string()).Enumerate();
  }
};

// A child process whose standard output we read line by line (and whose
// standard error goes to a file, when given).
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& errFile = {}) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, p[1], 1);
    if (!errFile.empty()) posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(p[1]);
    out_ = p[0];
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (out_ >= 0) ::close(out_);
  }
  bool Started() const { return pid_ > 0; }
  // The next line of output within `ms`; false at the end or on time-out.
  bool ReadLine(std::string& line, int ms = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[512];
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) return false;
      buffer_.append(buf, static_cast<size_t>(n));
    }
  }
  // Every line until the output ends.
  std::vector<std::string> Rest(int ms = 20000) {
    std::vector<std::string> lines;
    std::string line;
    while (ReadLine(line, ms)) lines.push_back(line);
    return lines;
  }
  void Signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
  }
  // Exit code (or 128 + signal).
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) < 0) return -1;
    pid_ = -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

std::vector<std::string> StorageSim(const Machine& m, int refuse) {
  return {kModemSim.string(), "--sim-folder", (m.root / "sim").string(), "--name", "m", "--storage-mode",
          "--disk-name", "USB Modem Disk", "--scsi-refuse", std::to_string(refuse), "--qmi"};
}

// Reads the simulator's lines up to "at=": the commands it got.
std::vector<std::string> CommandsUntilModem(Child& sim) {
  std::vector<std::string> cdbs;
  std::string line;
  while (sim.ReadLine(line)) {
    if (line.rfind("cdb=", 0) == 0) cdbs.push_back(line.substr(4));
    if (line.rfind("at=", 0) == 0) return cdbs;
  }
  cdbs.push_back("(no modem came up)");
  return cdbs;
}

void ExpectModemShown(const Machine& m) {
  const auto snap = m.Devices();
  EXPECT_TRUE(snap.cdroms.empty());
  bool at = false, storage = false;
  for (const auto& u : snap.interfaces) {
    at |= u.hardwareId == "USB\\VID_1614&PID_0800&MI_02" && !u.ttyPath.empty();
    storage |= u.hardwareId == "USB\\VID_1614&PID_0800&MI_03";
  }
  EXPECT_TRUE(at);
  EXPECT_FALSE(storage);
}

}  // namespace

TEST(SwitchProgram, EjectsTheSimulatedDiskAndTheModemComesUp) {
  for (const int refuse : {0, 3}) {
    Machine m;
    m.WriteKey("Default=/opt/orvo/orvo-talvex-nimb\nPath=" + (m.root / "install").string() + "\n");
    Child sim(StorageSim(m, refuse), m.Env());
    ASSERT_TRUE(sim.Started());
    std::string line;
    ASSERT_TRUE(sim.ReadLine(line));
    EXPECT_EQ(line.rfind("scsi=unix:", 0), 0u) << line;
    ASSERT_EQ(m.Devices().cdroms.size(), 1u);

    const auto start = std::chrono::steady_clock::now();
    Child sw({(kBin / "switch").string()}, m.Env(), (m.root / "switch.err").string());
    ASSERT_TRUE(sw.Started());
    EXPECT_TRUE(sw.Rest().empty());  // no output
    EXPECT_EQ(sw.Wait(), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(fs::file_size(m.root / "switch.err"), 0u);

    std::vector<std::string> expected;
    for (int i = 0; i < refuse; ++i) expected.push_back("1E 00 00 00 00 00");  // refused: CHECK CONDITION
    expected.push_back("1E 00 00 00 00 00");
    expected.push_back("1B 00 00 00 02 00");
    EXPECT_EQ(CommandsUntilModem(sim), expected) << "refusals " << refuse;
    // Each refused try waited half a second.
    EXPECT_GE(took, std::chrono::milliseconds(500 * refuse));
    ExpectModemShown(m);
    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(), 0);
  }
}

TEST(SwitchProgram, SendsNothingWithoutTheKeyOrWhileAnotherCopyRuns) {
  struct Case {
    const char* what;
    std::string key;  // empty: no key file
    bool holdMutex;
  } cases[] = {
      {"no key", "", false},
      {"key without Path", "Default=/opt/orvo/orvo-talvex-nimb\n", false},
      {"Path too long for its buffer", "Path=/" + std::string(300, 'p') + "\n", false},
      {"damaged key", std::string("\x00\xff\x01Path\x00=\x02", 10), false},
      {"another copy runs", "Path=/\n", true},
  };
  for (const auto& c : cases) {
    Machine m;
    if (!c.key.empty()) m.WriteKey(c.key);
    platform::NamedMutex other;
    if (c.holdMutex) {
      ASSERT_TRUE(other.Create("HSDPAswitch", (m.root / "runtime").string()));
    }
    Child sim(StorageSim(m, 0), m.Env());
    std::string line;
    ASSERT_TRUE(sim.ReadLine(line)) << c.what;
    Child sw({(kBin / "switch").string()}, m.Env());
    EXPECT_EQ(sw.Wait(), 0) << c.what;
    sim.Signal(SIGTERM);
    EXPECT_TRUE(sim.Rest().empty()) << c.what;  // not one command
    EXPECT_EQ(sim.Wait(), 0);
  }
}

TEST(SwitchProgram, DashboardStartsTheSwitcherAndInitialisesTheModem) {
  Machine m;
  m.WriteKey("Path=" + (m.root / "install").string() + "\n");
  fs::create_directories(m.root / "lang");
  fs::copy_file(kBin / "lang/en.lang", m.root / "lang/en.lang");
  std::ofstream(m.root / "HSDPA.ini") << "[Main]\nMain_szUsbDiskFriendlyName=USB Modem Disk\n";
  // The simulator in this process: its disk first, its modem once ejected.
  modemsim::StorageMode disk((m.root / "sim").string(), "m", "USB Modem Disk");
  ASSERT_TRUE(disk.Start());
  Child dashboard({(kBin / "orvo-talvex-nimb").string()}, m.Env(), (m.root / "dashboard.err").string());
  ASSERT_TRUE(dashboard.Started());
  // The dashboard found its disk and started switch, which ejected it.
  ASSERT_TRUE(disk.WaitForEject(30000));
  EXPECT_EQ(disk.Commands(), (std::vector<std::vector<uint8_t>>{{0x1E, 0, 0, 0, 0, 0}, {0x1B, 0, 0, 0, 0x02, 0}}));
  modemsim::AtModem modem;
  ASSERT_TRUE(modem.Start());
  ASSERT_TRUE(modem.Register((m.root / "sim").string(), "m", "PCUI Device Interface", "0800"));
  // The dashboard, still waiting for the modem's port, opens it and
  // initialises the modem to its last step.
  bool done = false;
  for (int i = 0; i < 600 && !done; ++i) {
    const auto cmds = modem.Commands();
    done = std::find(cmds.begin(), cmds.end(), "AT+CVMI?") != cmds.end();
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const auto cmds = modem.Commands();
  ASSERT_FALSE(cmds.empty());
  EXPECT_EQ(cmds.front(), "ATE0");
  EXPECT_TRUE(done);
  dashboard.Signal(SIGTERM);
  dashboard.Wait();
}
