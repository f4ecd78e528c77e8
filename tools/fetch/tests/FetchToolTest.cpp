// The fetch tool against nginx: its exit status is the download's outcome.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "download/tests/NginxServer.h"
#include "download/tests/TestSupport.h"

extern char** environ;

namespace {

int RunFetch(std::vector<std::string> args) {
  args.insert(args.begin(), FETCH_TOOL);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, FETCH_TOOL, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(FetchToolTest, ExitStatusIsTheOutcome) {
  NginxServer server;
  ASSERT_TRUE(server.Start(""));
  const auto data = TestBytes(700000, 5);
  server.AddFile("tool.bin", data);
  TempFolder tmp;

  EXPECT_EQ(RunFetch({"-q", server.Url("tool.bin"), tmp.File("a.bin"), "10", "65536"}), 0);
  EXPECT_EQ(ReadAll(tmp.File("a.bin")), data);
  EXPECT_EQ(RunFetch({server.Url("tool.bin"), tmp.File("b.bin")}), 0);  // defaults: 10 threads, 122880
  EXPECT_EQ(ReadAll(tmp.File("b.bin")), data);

  EXPECT_EQ(RunFetch({"-q", server.Url("missing.bin"), tmp.File("c.bin")}), 1);
  EXPECT_FALSE(Exists(tmp.File("c.bin")));
  EXPECT_EQ(RunFetch({"-q", server.Url("tool.bin")}), 2);
  EXPECT_EQ(RunFetch({"-q", server.Url("tool.bin"), tmp.File("d.bin"), "0"}), 2);
  EXPECT_EQ(RunFetch({"-q", server.Url("tool.bin"), tmp.File("d.bin"), "4", "-1"}), 2);
}

}  // namespace
