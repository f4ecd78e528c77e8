// The fetch tool against nginx: its exit status is the download's outcome.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/NginxServer.h"
#include "download/tests/TestSupport.h"

// POSIX leaves this declaration to the program; it is passed on so that the tool inherits the
// test's environment.
extern char** environ;

namespace {

// The tool's exit status; its standard error into `err` when given.
int RunFetch(std::vector<std::string> args, std::string* err = nullptr) {
  args.insert(args.begin(), FETCH_TOOL);
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change from here until the tool has
  // been spawned.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  char errFile[] = "/tmp/fetch-tool-err-XXXXXX";
  // A file and not a pipe: the tool can write any amount without waiting for a reader, since the
  // text is read only after it has ended. Once unlinked, the file lives until errFd is closed.
  const int errFd = ::mkstemp(errFile);
  if (errFd < 0) return -1;
  ::unlink(errFile);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (err) posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, FETCH_TOOL, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // A tool that could not be started or was killed by a signal gives -1, which no exit status can
  // equal.
  const bool ended = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
  // The child wrote through a duplicate of errFd, which shares its file position, so reading has
  // to go back to the start first.
  if (err) {
    err->clear();
    char buf[4096];
    ssize_t n;
    ::lseek(errFd, 0, SEEK_SET);
    while ((n = ::read(errFd, buf, sizeof buf)) > 0) err->append(buf, static_cast<size_t>(n));
  }
  ::close(errFd);
  return ended ? WEXITSTATUS(status) : -1;
}

TEST(FetchToolTest, ExitStatusIsTheOutcome) {
  NginxServer server;
  ASSERT_TRUE(server.Start(""));
  // 700000 bytes do not divide evenly: ranges of 65536 make ten full ones and a last one of 44640,
  // the default of 122880 makes five and a last one of 85600.
  const auto data = TestBytes(700000, 5);
  server.AddFile("tool.bin", data);
  TempFolder tmp;

  EXPECT_EQ(RunFetch({"-q", server.Url("tool.bin"), tmp.File("a.bin"), "10", "65536"}), 0);
  EXPECT_EQ(ReadAll(tmp.File("a.bin")), data);
  EXPECT_EQ(RunFetch({server.Url("tool.bin"), tmp.File("b.bin")}), 0);  // defaults: 10 threads, 122880
  EXPECT_EQ(ReadAll(tmp.File("b.bin")), data);

  // A failed download says why.
  std::string err;
  EXPECT_EQ(RunFetch({"-q", server.Url("missing.bin"), tmp.File("c.bin")}, &err), 1);
  EXPECT_FALSE(Exists(tmp.File("c.bin")));
  EXPECT_NE(err.find("fetch: download failed: the server answered with an HTTP status other than 200"),
            std::string::npos) << err;
  EXPECT_EQ(RunFetch({"-q", "ftp://localhost/x", tmp.File("c.bin")}, &err), 1);
  EXPECT_NE(err.find("not an http:// address"), std::string::npos) << err;
  // Status 2 cases: the PATH is missing, THREADS is below 1, and RANGE_SIZE is negative. "-1" is
  // read as a number here, not as an unknown option.
  EXPECT_EQ(RunFetch({"-q", server.Url("tool.bin")}), 2);
  EXPECT_EQ(RunFetch({"-q", server.Url("tool.bin"), tmp.File("d.bin"), "0"}), 2);
  EXPECT_EQ(RunFetch({"-q", server.Url("tool.bin"), tmp.File("d.bin"), "4", "-1"}), 2);
}

TEST(FetchToolTest, InterruptStopsTheDownloadAndLeavesNoFile) {
  NginxServer server;
  // nginx applies limit_rate to each connection, so two ranges of 2 MiB at 64 KiB per second take
  // about 32 seconds, which leaves time to interrupt.
  ASSERT_TRUE(server.Start("    location /slow/ { limit_rate 64k; }\n"));
  server.AddFile("slow/big.bin", TestBytes(4 * 1024 * 1024, 9));
  TempFolder tmp;

  int err[2];
  ASSERT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<std::string> args = {FETCH_TOOL, server.Url("slow/big.bin"), tmp.File("big.bin"), "2", "2097152"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, FETCH_TOOL, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // With the test's copy of the write end closed, read reports the end of the stream once the tool
  // has ended, instead of waiting forever.
  close(err[1]);

  // The first progress line comes when the first range is handed out, long
  // before the throttled ranges can arrive.
  std::string text;
  char buf[256];
  // At most 600 waits of 50 ms, so about 30 seconds without output before the test gives up.
  for (int i = 0; i < 600 && text.find("progress") == std::string::npos; ++i) {
    pollfd p{err[0], POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  EXPECT_NE(text.find("progress"), std::string::npos);
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(err[0]);
  // The tool handles SIGINT itself, so it must exit normally with status 1 and not be ended by the
  // signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(tmp.Entries().empty());
}

}  // namespace
