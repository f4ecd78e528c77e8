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
#include <thread>

#include "core/app/StartupSteps.h"
#include "core/app/tests/TestApp.h"
#include "core/atchannel/AtDispatcher.h"
#include "core/settings/LanguageResources.h"
#include "core/settings/Settings.h"
#include "core/windows/DashboardDlg.h"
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
    // The next road starts without stores, as a new program does.
    DeleteDataStores(TheTestApp());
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

// A picture run (--screenshots) on the simulated modem, limited to the
// scenes named `prefix`: InitInstance returns once the run ended.
class PictureRun {
 public:
  PictureRun(const RoadFolder& run, const fs::path& dir, const std::string& prefix) {
    started_ = sim_.Start() && sim_.Register((run.Root() / "sim").string(), "modem-sim", "PCUI Device Interface", "0800");
    CDashboardDlg::SetScenePrefix(prefix);
    TheTestApp().m_strScreenshotDir = dir.string();
    TheTestApp().m_nExitCode = 0;
  }
  ~PictureRun() {
    CDashboardDlg::SetScenePrefix("");
    TheTestApp().m_strScreenshotDir.clear();
    TheTestApp().m_nExitCode = 0;
  }
  bool Started() const { return started_; }

 private:
  modemsim::AtModem sim_;
  bool started_ = false;
};

bool NonEmptyFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && fs::file_size(p, ec) > 0;
}

TEST(AtChannelRoad, PictureRunMakesItsNestedFolderAndEnds) {
  RoadFolder run;
  const fs::path dir = run.Root() / "pictures/of/today";
  PictureRun pictures(run, dir, "about");
  ASSERT_TRUE(pictures.Started());
  platform::ScaledClock fast(20);
  platform::ScopedClock use(fast);
  EXPECT_FALSE(TheTestApp().InitInstance());
  EXPECT_EQ(TheTestApp().m_nExitCode, 0);
  EXPECT_TRUE(TheTestApp().messages.empty());
  EXPECT_TRUE(NonEmptyFile(dir / "main.png"));
  EXPECT_TRUE(NonEmptyFile(dir / "about.png"));
}

TEST(AtChannelRoad, PictureThatCannotBeWrittenEndsTheRunWithAnError) {
  RoadFolder run;
  // The folder is there, but its first picture cannot be written (a folder
  // of that name is in the way; write permission alone does not stop root).
  const fs::path dir = run.Root() / "pictures";
  fs::create_directories(dir / "main.png");
  PictureRun pictures(run, dir, "about");
  ASSERT_TRUE(pictures.Started());
  platform::ScaledClock fast(20);
  platform::ScopedClock use(fast);
  testing::internal::CaptureStderr();
  // Without its own report the toolkit's modal error window would wait here
  // for a click.
  EXPECT_FALSE(TheTestApp().InitInstance());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(TheTestApp().m_nExitCode, 1);
  EXPECT_NE(err.find("cannot write the picture " + (dir / "main.png").string()), std::string::npos) << err;
  // The rest of the run was skipped.
  EXPECT_FALSE(fs::exists(dir / "about.png"));
}

// The program itself: a picture folder that cannot be made ends it at once,
// said on stderr, with a non-zero exit status.
TEST(AtChannelRoad, PictureFolderThatCannotBeMadeEndsTheProgram) {
  RoadFolder run;
  std::ofstream(run.Root() / "plain-file") << "not a folder";
  const fs::path dir = run.Root() / "plain-file/pictures";
  const std::string log = (run.Root() / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string flag = "--screenshots", where = dir.string();
  char* argv[] = {const_cast<char*>(kProgram.c_str()), flag.data(), where.data(), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // It ends by itself (no modem is needed to find out); one that waits in a
  // window is ended here and fails.
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 1200 && !ended; ++i) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("cannot make the picture folder " + dir.string()), std::string::npos) << text;
}

}  // namespace
