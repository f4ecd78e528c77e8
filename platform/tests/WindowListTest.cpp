// Windows found by title in the X11 window list of the test's display, with
// another program's window (xmessage) as the one to find and bring up.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/x11/WindowList.h"

extern char** environ;

namespace {

TEST(WindowList, FindsAndRaisesAnotherProgramsWindowByTitle) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (std::system("which xmessage >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmessage is missing";
  const std::string title = "Window list test " + std::to_string(::getpid());
  pid_t pid = -1;
  const char* argv[] = {"timeout", "60", "xmessage", "-title", title.c_str(), "help", nullptr};
  ASSERT_EQ(posix_spawnp(&pid, "timeout", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  uint32_t w = 0;
  for (int i = 0; i < 200 && !w; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    w = platform::FindWindowTitled(title);
  }
  EXPECT_NE(w, 0u);
  EXPECT_TRUE(platform::RaiseWindowTitled(title));
  EXPECT_EQ(platform::FindWindowTitled(title + " other"), 0u);
  EXPECT_FALSE(platform::RaiseWindowTitled(""));
  EXPECT_EQ(platform::FindWindowTitled(title, ":nosuchdisplay"), 0u);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace
