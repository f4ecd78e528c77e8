// The start-up road with the simulated modem: found, opened, initialised
// under the splash, and start-up ends where the main window would open.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/app/tests/TestApp.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "platform/win32/Clock.h"
#include "tests/support/TempDir.h"
#include "tools/modem-sim/AtModem.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

const fs::path kBuiltPack = fs::path(DASH_BINARY_DIR) / "bin/lang/en.lang";
const fs::path kProgram = fs::path(DASH_BINARY_DIR) / "bin/orvo-talvex-nimb";

class RoadFolder {
 public:
  RoadFolder() {
    root_ = testsupport::MakeTempDir("atchannel-road");
    fs::create_directories(root_ / "lang");
    fs::create_directories(root_ / "runtime");
    fs::create_directories(root_ / "sim");
    fs::copy_file(kBuiltPack, root_ / "lang/en.lang");
    setenv("DASHBOARD_APP_DIR", root_.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("DASHBOARD_SIM_DEVICES", (root_ / "sim").c_str(), 1);
  }
  ~RoadFolder() {
    TheTestApp().ExitInstance();
    SetLanguagePack(nullptr);
    g_strAppDir.clear();
    TheTestApp().messages.clear();
    unsetenv("DASHBOARD_SIM_DEVICES");
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(root_);
  }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

TEST(AtChannelRoad, StartUpRunsTheMainWindowOnTheSimulatedModem) {
  RoadFolder run;
  modemsim::AtModem sim;
  ASSERT_TRUE(sim.Start());
  ASSERT_TRUE(sim.Register((run.Root() / "sim").string(), "modem-sim", "PCUI Device Interface", "0800"));
  platform::ScaledClock fast(20);  // the 5-second settling pause in a quarter of a second
  platform::ScopedClock use(fast);
  // The window saves its picture once the operator shows, then closes.
  TheTestApp().m_strScreenshot = (run.Root() / "window.png").string();
  EXPECT_FALSE(TheTestApp().InitInstance());
  TheTestApp().m_strScreenshot.clear();
  EXPECT_TRUE(TheTestApp().messages.empty());  // no message 379
  EXPECT_FALSE(TheTestApp().m_pSplash);
  EXPECT_EQ(TheTestApp().m_pPort, nullptr);  // closed and deleted by StopThreads
  EXPECT_EQ(TheTestApp().m_pMainDlg, nullptr);
  EXPECT_TRUE(fs::exists(run.Root() / "window.png"));
  auto cmds = sim.Commands();
  ASSERT_FALSE(cmds.empty());
  EXPECT_EQ(cmds.front(), "ATE0");
  EXPECT_NE(std::find(cmds.begin(), cmds.end(), "AT+CVMI?"), cmds.end());
  // Closing turned the radio off.
  ASSERT_GE(cmds.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(cmds.end() - 3, cmds.end()),
            (std::vector<std::string>{"AT+CHV0;", "AT$PCONLINE=0", "AT+RF=0"}));
  EXPECT_TRUE(fs::exists(run.Root() / "OTASP_0717.log"));
  EXPECT_EQ(sim.State().radioOn, false);
}

TEST(AtChannelRoad, ModemRemovedDuringStartUpEndsTheProgramAtOnce) {
  RoadFolder run;
  modemsim::AtModem sim;
  ASSERT_TRUE(sim.Start());
  ASSERT_TRUE(sim.Register((run.Root() / "sim").string(), "modem-sim", "PCUI Device Interface", "0800"));
  // The initialisation stops at the radio command: the splash is still up.
  sim.SetFault("AT+RF", modemsim::Fault::Hold);
  const std::string log = (run.Root() / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char* argv[] = {const_cast<char*>(kProgram.c_str()), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Found, the settling pause, opened, then echo off and the radio command.
  const bool reached = sim.WaitForCommands(2, 60000);
  sim.Unplug();
  // A program that never reached the modem would wait in a message box: end it.
  if (!reached) ::kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(reached);
  EXPECT_EQ(sim.Commands().back(), "AT+RF=1");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("the modem was removed during start-up"), std::string::npos) << text;
  EXPECT_EQ(text.find("modem initialised"), std::string::npos) << text;
}

}  // namespace
