// The program itself, started as the desktop starts it: --print is refused,
// a settings file named on the command line is the one loaded, a second
// start hands over to the running copy and ends at once, and SIGTERM ends
// it in order even with a changed entry.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "terminal/settings/SettingsFile.h"
#include "terminal/tests/PtyPeer.h"
#include "terminal/tests/TempDir.h"

extern char** environ;

namespace terminal::test {
namespace {

using Clock = std::chrono::steady_clock;

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir / "config");
    std::filesystem::create_directories(dir / "run");
    ::chmod((dir / "run").c_str(), 0700);
  }
  // Starts serivue with `args`; its stderr goes to `errPath`.
  pid_t Start(std::vector<std::string> args, const std::string& errPath) {
    args.insert(args.begin(), std::string(DASH_BINARY_DIR) + "/bin/serivue");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + (dir / "config"), "XDG_RUNTIME_DIR=" + (dir / "run"),
                                    "GDK_BACKEND=x11", "ASAN_OPTIONS=detect_leaks=0"};
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("PATH=", 0) == 0 || v.rfind("HOME=", 0) == 0) env.push_back(v);
    }
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }
  // The exit status within `ms`, or -1 while it still runs.
  int WaitExit(pid_t pid, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (Clock::now() < end) {
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  TempDir dir;
};

TEST_F(ProgramRunTest, PrintSecondStartSettingsArgumentAndSigterm) {
  // --print is a request the program refuses.
  const pid_t print = Start({"--print", "whatever.txt"}, dir / "print.err");
  ASSERT_GT(print, 0);
  EXPECT_EQ(WaitExit(print, 30000), 2);
  EXPECT_NE(Slurp(dir / "print.err").find("-1708"), std::string::npos) << Slurp(dir / "print.err");

  // A settings file of our own, named on the command line.
  const std::string custom = dir / "Custom settings";
  {
    ResourceFile program = MakeProgramResources();
    MemoryCredentialStore store;
    SettingsFile s(program, store);
    ASSERT_EQ(s.loadSettingsFile(custom, true), 0);
  }
  PtyPeer peer;
  const pid_t first = Start({"--port", peer.path(), custom}, dir / "first.err");
  ASSERT_GT(first, 0);
  // Running: its lock and channel exist.
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(dir / "run/serivue.sock") && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(std::filesystem::exists(dir / "run/serivue.sock")) << Slurp(dir / "first.err");
  // The named file was loaded: no default settings file was made.
  EXPECT_FALSE(std::filesystem::exists(dir / "config/serivue/Serivue Settings"));

  // A second start hands its documents over and ends at once.
  const pid_t second = Start({custom}, dir / "second.err");
  EXPECT_EQ(WaitExit(second, 20000), 0) << Slurp(dir / "second.err");
  EXPECT_EQ(WaitExit(first, 200), -1);

  // SIGTERM ends it in order, without the changed entry's question (the
  // fresh entry counts as changed: its send protocol is set on start).
  ::kill(first, SIGTERM);
  const int status = WaitExit(first, 20000);
  if (status == -1) ::kill(first, SIGKILL);
  EXPECT_EQ(status, 0) << Slurp(dir / "first.err");
}

}  // namespace
}  // namespace terminal::test
