/*
 * Starts small shell scripts from a temporary folder to check how programs are run, with and
 * without waiting for them, how they are found through PATH, and how lines travel over a local
 * socket. The scripts leave their results in files that the tests read back. A detached program
 * gives no sign when it is done, so the tests poll until its file appears. The socket test
 * collects lines in a callback under a mutex and stops the server before it reads them without the
 * lock.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/ipc/LocalChannel.h"
#include "platform/shell/Spawn.h"
#include "tests/support/TempDir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("shell-test") {}
};

// A program that writes each of its arguments on a line of `out`.
fs::path ArgRecorder(const fs::path& dir, const char* name, const fs::path& out) {
  // The script writes to a .tmp file and then renames it, so WaitForFile, which looks only for the
  // name, cannot see half a result. mv has its full path because one test cuts PATH down to the
  // temporary folder.
  const fs::path p = dir / name;
  std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out.string()
                   << ".tmp' && /bin/mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
  fs::permissions(p, fs::perms::owner_all);
  return p;
}

// Waits up to 1000 times 5 ms, about five seconds. If the file never comes the result is empty, so
// the comparison fails and the test does not hang.
std::string WaitForFile(const fs::path& p) {
  for (int i = 0; i < 1000 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TEST(Spawn, ArgumentsReachTheProgramAsTheyStand) {
  TempDir dir;
  const fs::path out = dir.path / "args.txt";
  const fs::path prog = ArgRecorder(dir.path, "rec", out);
  ASSERT_TRUE(SpawnDetached(prog.string(), {"a b", "$(touch x); rm -rf /", "'q'"}));
  // One line per argument: the blank splits nothing, the quotes are kept and $(touch x) is not
  // run, so no shell has read them.
  EXPECT_EQ(WaitForFile(out), "a b\n$(touch x); rm -rf /\n'q'\n");
  std::string error;
  EXPECT_FALSE(SpawnDetached("rec", {}, &error));  // never a relative path
  EXPECT_FALSE(SpawnDetached((dir.path / "none").string(), {}, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Spawn, WaitGivesTheExitStatusAndTheProgramStartsInItsFolder) {
  TempDir dir;
  const fs::path prog = dir.path / "prog";
  // Writes its working folder to the first argument, then either kills itself with signal 9 or
  // exits with the second argument as its status.
  std::ofstream(prog) << "#!/bin/sh\npwd > \"$1\"\ncase \"$2\" in kill) kill -9 $$;; esac\nexit \"$2\"\n";
  fs::permissions(prog, fs::perms::owner_all);
  fs::create_directories(dir.path / "a folder");
  // A program ended by a signal is reported as 128 plus the signal's number, as shells do, so
  // signal 9 gives 137.
  struct Case {
    const char* how;
    int status;
  } cases[] = {{"0", 0}, {"3", 3}, {"255", 255}, {"kill", 128 + 9}};
  for (const auto& c : cases) {
    // Each round has its own file, so the result of an earlier one cannot be taken for this one's.
    const fs::path out = dir.path / (std::string("pwd-") + c.how);
    int status = -1;
    ASSERT_TRUE(SpawnAndWait(prog.string(), {out.string(), c.how}, &status, nullptr,
                             (dir.path / "a folder").string()));
    EXPECT_EQ(status, c.status) << c.how;
    EXPECT_EQ(WaitForFile(out), (dir.path / "a folder").string() + "\n");
  }
  // Nothing starts in a folder that is not there, and no status is made up.
  int status = -1;
  std::string error;
  EXPECT_FALSE(SpawnAndWait(prog.string(), {"x", "0"}, &status, &error, (dir.path / "none").string()));
  EXPECT_EQ(status, -1);
  EXPECT_FALSE(SpawnAndWait((dir.path / "none").string(), {}, &status, &error));
  EXPECT_FALSE(SpawnDetached(prog.string(), {"x", "0"}, &error, (dir.path / "none").string()));
}

TEST(Spawn, FindProgramAndOpenWithDesktop) {
  TempDir dir;
  const fs::path out = dir.path / "opened.txt";
  ArgRecorder(dir.path, "xdg-open", out);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // With only these two entries in PATH, an xdg-open installed on the machine cannot be found, and
  // the test opens nothing on a real desktop.
  setenv("PATH", ("relative:" + dir.path.string()).c_str(), 1);
  EXPECT_EQ(FindProgram("xdg-open"), (dir.path / "xdg-open").string());
  EXPECT_EQ(FindProgram("no-such-program-here"), "");
  EXPECT_TRUE(OpenWithDesktop("/tmp/a file.html"));
  EXPECT_EQ(WaitForFile(out), "/tmp/a file.html\n");
  setenv("PATH", dir.path.c_str(), 1);
  fs::remove(dir.path / "xdg-open");
  std::string error;
  EXPECT_FALSE(OpenWithDesktop("x", &error));
  // The environment belongs to the whole process, so later tests need the old PATH back.
  setenv("PATH", oldPath.c_str(), 1);
}

TEST(LocalChannel, LinesReachTheServerOfTheSameUser) {
  TempDir dir;
  const std::string path = (dir.path / "chan.sock").string();
  std::ofstream(path) << "stale";  // left by a copy that crashed
  std::mutex m;
  std::vector<std::string> got;
  LocalChannelServer server;
  ASSERT_TRUE(server.Start(path, [&](const std::string& line) {
    std::lock_guard<std::mutex> lock(m);
    got.push_back(line);
  }));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // None of the permission bits for group and others may be set.
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_TRUE(SendLocalMessage(path, "raise"));
  // Sending succeeds even for a line that the server then drops, so true does not mean that the
  // line was taken. The next message shows that the channel still works afterwards.
  EXPECT_TRUE(SendLocalMessage(path, std::string(1000, 'x')));  // too long: dropped
  EXPECT_TRUE(SendLocalMessage(path, "second"));
  // Lines arrive on the server's side in their own time, so this waits for two of them, for about
  // two seconds at most.
  for (int i = 0; i < 1000; ++i) {
    {
      std::lock_guard<std::mutex> lock(m);
      if (got.size() >= 2) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  server.Stop();
  EXPECT_EQ(got, (std::vector<std::string>{"raise", "second"}));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(SendLocalMessage(path, "raise"));
  // The path of a Unix socket has to fit a small fixed field, 108 bytes on Linux, so 200
  // characters are refused.
  EXPECT_FALSE(SendLocalMessage(std::string(200, 'p'), "raise"));
}
