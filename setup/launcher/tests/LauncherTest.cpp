// The real launcher run from a disk folder laid out by make-disk.sh, with
// stand-ins for the installers and the dashboard that note in a log how
// they were started.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/devices/DeviceList.h"
#include "setup/launcher/Launcher.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

const fs::path kSource = DASH_SOURCE_DIR;
const fs::path kBuild = DASH_BINARY_DIR;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Result {
  int exit = -1;
  std::string out;
};

// Runs argv in `cwd` with `env`; its standard output is collected.
Result RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& cwd) {
  Result r;
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, p[1], 1);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(p[1]);
  if (rc != 0) {
    ::close(p[0]);
    return r;
  }
  char buf[512];
  ssize_t n;
  while ((n = ::read(p[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  ::close(p[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// A machine: the disk laid out from the build (launcher, autorun.sh and the
// stand-in installers), the user's folders, the temporary folder, the
// simulated devices, and the installed dashboard's place.
struct Machine {
  fs::path root, disk, log, dashboard;
  Machine() {
    char tmpl[] = "/tmp/launcher-test-XXXXXX";
    root = mkdtemp(tmpl);
    disk = root / "disk";
    log = root / "log";
    dashboard = root / "Program Files/Orvo Talvex/orvo-talvex-nimb";
    for (const char* d : {"config", "data", "tmp", "sim", "cwd", "path"}) fs::create_directories(root / d);
    fs::create_directories(dashboard.parent_path());
    fs::copy_file(kSource / "setup/launcher/tests/stand-ins/orvo-talvex-nimb", dashboard);
    const Result made = RunProgram({(kSource / "setup/disk/make-disk.sh").string(), kBuild.string(), disk.string(),
                             (kSource / "setup/launcher/tests/stand-ins").string()},
                            Env(), root);
    EXPECT_EQ(made.exit, 0);
  }
  ~Machine() { fs::remove_all(root); }
  fs::path KeyFile() const { return root / "config/HSDPA/USB Modem.conf"; }
  void Install() const { WriteKey("Default=" + dashboard.string() + "\nPath=" + dashboard.parent_path().string() + "\n"); }
  void WriteKey(const std::string& text) const {
    fs::create_directories(KeyFile().parent_path());
    std::ofstream(KeyFile()) << text;
  }
  void AddPort(const std::string& hardwareId, const std::string& tty = "/dev/pts/77") const {
    platform::RegisterSimulatedDevice((root / "sim").string(), "port-" + std::to_string(ports++),
                                      {{"kind", "usb-interface"}, {"hardware_id", hardwareId}, {"tty", tty}});
  }
  std::vector<std::string> Env(const std::string& setupExit = "3") const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string s = *e;
      static const char* const kOurs[] = {"XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "TMPDIR=", "DASHBOARD_", "STANDIN_", "PATH="};
      bool ours = false;
      for (const char* k : kOurs) ours |= s.rfind(k, 0) == 0;
      if (!ours) env.push_back(s);
    }
    env.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
    env.push_back("XDG_DATA_HOME=" + (root / "data").string());
    env.push_back("TMPDIR=" + (root / "tmp").string());
    env.push_back("DASHBOARD_SIM_DEVICES=" + (root / "sim").string());
    env.push_back("STANDIN_LOG=" + log.string());
    env.push_back("STANDIN_DASHBOARD=" + dashboard.string());
    env.push_back("STANDIN_SETUP_EXIT=" + setupExit);
    // A "Setup.exe" on the search path that must never run.
    env.push_back("PATH=" + (root / "path").string() + ":/usr/bin:/bin");
    return env;
  }
  Result Launch(const std::vector<std::string>& env, const std::vector<std::string>& prefix = {}) const {
    std::vector<std::string> argv = prefix;
    argv.push_back((disk / "launcher").string());
    return RunProgram(argv, env, root / "cwd");
  }
  Result Launch() const { return Launch(Env()); }
  // The log's lines once `count` of them are there (started programs are
  // not waited for by the launcher), or what is there after a while.
  std::vector<std::string> Log(size_t count) const {
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i) {
      lines.clear();
      std::istringstream in(ReadText(log));
      for (std::string l; std::getline(in, l);) lines.push_back(l);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }
  // What the log holds after a pause long enough for a wrongly started
  // program to have written.
  std::vector<std::string> LogAfterPause() const {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return Log(0);
  }
  std::string MountPoint() const { return RunProgram({"stat", "-c", "%m", disk.string()}, Env(), root).out; }
  mutable int ports = 0;
};

// A string literal's bytes, zero bytes included.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// "kitprep <own path>|<working folder>|<argc>|<args...>" split at '|'.
std::vector<std::string> KitprepFields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line.substr(std::string("kitprep ").size()));
  for (std::string f; std::getline(in, f, '|');) out.push_back(f);
  return out;
}

void ExpectDriverInstaller(const Machine& m, const std::string& line, const std::string& name) {
  ASSERT_EQ(line.rfind("kitprep ", 0), 0u) << line;
  const auto f = KitprepFields(line);
  ASSERT_EQ(f.size(), 5u) << line;
  // A copy in a private folder of its own under the temporary folder.
  const fs::path copy = f[0];
  EXPECT_EQ(copy.filename(), name);
  EXPECT_EQ(copy.parent_path().parent_path(), m.root / "tmp");
  EXPECT_EQ(copy.parent_path().filename().string().rfind("kitprep-", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::lstat(copy.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::lstat(copy.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadText(copy), ReadText(m.disk / name));
  EXPECT_EQ(f[1], "/");            // working folder
  EXPECT_EQ(f[2], "2");            // two arguments
  EXPECT_EQ(f[3], Trimmed(m.MountPoint()));  // the disk's drive
  EXPECT_EQ(f[4], "USB\\VID_201e&PID_1008");  // no quotes: an argument of its own
}

}  // namespace

TEST(Launcher, NotInstalledRunsSetupAndWaitsThenTestsThePort) {
  Machine m;
  m.AddPort("USB\\VID_201e&PID_1008&MI_00");
  const Result r = m.Launch();
  EXPECT_EQ(r.exit, 0);
  // Setup was waited for (its code printed), then the port was found: the
  // dashboard Setup installed was started.
  EXPECT_EQ(r.out, "Setup return 3 \nRun App \n");
  const auto log = m.Log(2);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "setup " + (m.root / "cwd").string());  // the launcher's working folder
  EXPECT_EQ(log[1], "dashboard " + m.dashboard.parent_path().string() + "|0");
  // The installer's desktop entry is a valid one.
  const fs::path entry = m.root / "data/applications/orvo-talvex-nimb.desktop";
  ASSERT_TRUE(fs::exists(entry));
  const Result valid = RunProgram({"desktop-file-validate", entry.string()}, m.Env(), m.root);
  EXPECT_EQ(valid.exit, 0) << valid.out;
}

TEST(Launcher, SetupMissingOrFailingEndsTheLauncher) {
  {
    // No Setup.exe on the disk: one in the working folder or on the search
    // path does not run; nothing is printed and nothing else starts.
    Machine m;
    fs::remove(m.disk / "Setup.exe");
    for (const char* d : {"cwd", "path"}) {
      fs::copy_file(kSource / "setup/launcher/tests/stand-ins/Setup.exe", m.root / d / "Setup.exe");
    }
    const Result r = m.Launch();
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(m.LogAfterPause().empty());
    EXPECT_FALSE(fs::exists(m.KeyFile()));
  }
  {
    // Setup ran but installed nothing: its code is printed and the launcher ends.
    Machine m;
    auto env = m.Env("1");
    env.push_back("STANDIN_SETUP_FAILS=1");
    const Result r = m.Launch(env);
    EXPECT_EQ(r.out, "Setup return 1 \n");
    EXPECT_EQ(m.LogAfterPause().size(), 1u);
  }
  {
    // Setup ended by a signal.
    Machine m;
    std::ofstream(m.disk / "Setup.exe") << "#!/bin/sh\nkill -9 $$\n";
    const Result r = m.Launch();
    EXPECT_EQ(r.out, "Setup return 137 \n");
  }
}

TEST(Launcher, InstalledChoosesDashboardOrDriverInstallerByThePort) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> ports;  // hardware id, tty
    bool dashboard;
  } cases[] = {
      {"the modem's port", {{"USB\\VID_201e&PID_1008&MI_00", "/dev/ttyUSB0"}}, true},
      {"its id in another letter case", {{"usb\\vid_201E&pid_1008&mi_00", "/dev/ttyUSB0"}}, true},
      {"after other ports", {{"USB\\VID_1614&PID_0800&MI_02", "/dev/pts/1"}, {"USB\\VID_201E&PID_1008&MI_00", "/dev/pts/2"}}, true},
      {"an id with a further suffix", {{"USB\\VID_201e&PID_1008&MI_00&X", "/dev/ttyUSB0"}}, false},
      {"another interface", {{"USB\\VID_201e&PID_1008&MI_01", "/dev/ttyUSB0"}}, false},
      {"the id on an interface that is no serial port", {{"USB\\VID_201e&PID_1008&MI_00", ""}}, false},
      {"no devices", {}, false},
  };
  for (const auto& c : cases) {
    Machine m;
    m.Install();
    for (const auto& [id, tty] : c.ports) m.AddPort(id, tty);
    const Result r = m.Launch();
    EXPECT_EQ(r.exit, 0) << c.what;
    const auto log = m.Log(1);
    ASSERT_EQ(log.size(), 1u) << c.what;
    if (c.dashboard) {
      // Only the dashboard, from its own folder (a path with blanks is one program).
      EXPECT_EQ(r.out, "Run App \n") << c.what;
      EXPECT_EQ(log[0], "dashboard " + m.dashboard.parent_path().string() + "|0") << c.what;
    } else {
      EXPECT_EQ(r.out, "") << c.what;
      ExpectDriverInstaller(m, log[0], "Kitprep64.exe");
    }
    EXPECT_EQ(m.LogAfterPause().size(), 1u) << c.what;
  }
}

TEST(Launcher, DriverInstallerMatchesTheMachinesWidth) {
  Machine m;
  m.Install();
  // A 32-bit personality: uname says i686.
  const Result r = m.Launch(m.Env(), {"setarch", "linux32"});
  EXPECT_EQ(r.exit, 0);
  auto log = m.Log(1);
  ASSERT_EQ(log.size(), 1u);
  ExpectDriverInstaller(m, log[0], "Kitprep.exe");

  struct Case {
    const char* machine;
    bool is64;
  } cases[] = {{"x86_64", true}, {"aarch64", true}, {"ppc64le", true}, {"s390x", true}, {"riscv64", true},
               {"i686", false}, {"i386", false}, {"armv7l", false}, {"", false}};
  for (const auto& c : cases) {
    setup::LauncherContext ctx;
    ctx.machine = [&] { return std::string(c.machine); };
    EXPECT_EQ(setup::IsWindows64(ctx), c.is64) << c.machine;
  }
}

TEST(Launcher, LinkPlantedAtTheSharedTemporaryNameIsNotFollowed) {
  Machine m;
  m.Install();
  // Another user's link at the name a fixed copy would use, pointing at a
  // file of ours, and a program of theirs under the other name.
  const fs::path victim = m.root / "victim";
  std::ofstream(victim) << "precious\n";
  fs::create_symlink(victim, m.root / "tmp/Kitprep64.exe");
  std::ofstream(m.root / "tmp/Kitprep.exe") << "#!/bin/sh\necho planted >> \"$STANDIN_LOG\"\n";
  fs::permissions(m.root / "tmp/Kitprep.exe", fs::perms::owner_all);
  const Result r = m.Launch();
  EXPECT_EQ(r.exit, 0);
  const auto log = m.Log(1);
  ASSERT_EQ(log.size(), 1u);
  ExpectDriverInstaller(m, log[0], "Kitprep64.exe");
  EXPECT_EQ(ReadText(victim), "precious\n");
  EXPECT_TRUE(fs::is_symlink(m.root / "tmp/Kitprep64.exe"));
  EXPECT_EQ(m.LogAfterPause().size(), 1u);
}

TEST(Launcher, AutorunFromTheDiskRootStartsTheLauncher) {
  Machine m;
  m.Install();
  m.AddPort("USB\\VID_201e&PID_1008&MI_00");
  // The desktop runs it in the medium's root.
  const Result r = RunProgram({"sh", "autorun.sh"}, m.Env(), m.disk);
  EXPECT_EQ(r.exit, 0);
  EXPECT_EQ(r.out, "Run App \n");
  EXPECT_EQ(m.Log(1).size(), 1u);
  // And by its full path from elsewhere.
  const Result again = RunProgram({(m.disk / "autorun.sh").string()}, m.Env(), m.root);
  EXPECT_EQ(again.out, "Run App \n");
}

TEST(Launcher, BadInputStartsNothingWrongly) {
  const std::string longPath = "/" + std::string(300, 'd');
  struct Case {
    const char* what;
    std::string key;
    const char* out;  // with the modem's port present
  } cases[] = {
      {"damaged key file", Bytes("\x00\x01\xff\xfe=Default\x00\n\x80"), ""},
      {"Default too long for its buffer", "Default=" + longPath + "\n", ""},
      {"Default with a control character", "Default=/bin/sh\x1b\n", ""},
      {"Default not an absolute path", "Default=orvo-talvex-nimb\n", ""},
      {"Default naming nothing", "Default=/no/such/program\n", ""},
      {"empty key", "", ""},
  };
  for (const auto& c : cases) {
    Machine m;
    m.WriteKey(c.key);
    m.AddPort("USB\\VID_201e&PID_1008&MI_00");
    // Garbage among the device files.
    std::ofstream(m.root / "sim/garbage.dev") << Bytes("kind=usb-interface\nhardware_id=\x00\xff\n")
                                             << std::string(5000, '=') << "\n\n\x01";
    std::ofstream(m.root / "sim/binary.dev") << std::string(4096, '\0');
    const Result r = m.Launch();
    EXPECT_EQ(r.exit, 0) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_TRUE(m.LogAfterPause().empty()) << c.what;  // no Setup (the key opens), no dashboard
  }
}
