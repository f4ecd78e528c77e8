// Suspend and resume through a private D-Bus daemon with a stand-in logind:
// the suspend handler runs before the delay inhibitor is released, and the
// inhibitor is taken again on resume.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/power/SleepWatcher.h"
#include "tests/support/StandInLogind.h"

namespace {

bool WaitFor(const std::atomic<int>& n, int want) {
  for (int i = 0; i < 500 && n.load() < want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return n.load() >= want;
}

TEST(SleepWatcher, SuspendRunsBeforeTheInhibitorGoesAndResumeTakesItAgain) {
  testsupport::StandInLogind logind;
  if (!logind.Start()) GTEST_SKIP() << "dbus-daemon is not available";
  std::atomic<int> suspended{0}, resumed{0};
  std::atomic<bool> heldDuringSuspend{false};
  platform::SleepWatcher watcher;
  ASSERT_TRUE(watcher.Start(
      {[&] {
         // The machine waits for this: the inhibitor is still held here.
         std::this_thread::sleep_for(std::chrono::milliseconds(100));
         heldDuringSuspend = logind.InhibitorHeld();
         ++suspended;
       },
       [&] { ++resumed; }},
      logind.Address()));
  EXPECT_TRUE(watcher.HoldsInhibitor());
  EXPECT_EQ(logind.Inhibits(), 1);
  EXPECT_TRUE(logind.InhibitorHeld());

  logind.PrepareForSleep(true);
  ASSERT_TRUE(WaitFor(suspended, 1));
  EXPECT_TRUE(heldDuringSuspend.load());
  EXPECT_TRUE(logind.WaitInhibitorReleased());
  EXPECT_EQ(resumed.load(), 0);

  logind.PrepareForSleep(false);
  ASSERT_TRUE(WaitFor(resumed, 1));
  EXPECT_EQ(logind.Inhibits(), 2);
  EXPECT_TRUE(logind.InhibitorHeld());
  watcher.Stop();
  EXPECT_TRUE(logind.WaitInhibitorReleased());
}

TEST(SleepWatcher, ABusThatCannotBeReachedIsRefused) {
  platform::SleepWatcher watcher;
  EXPECT_FALSE(watcher.Start({}, "unix:path=/nonexistent/bus"));
  EXPECT_FALSE(watcher.HoldsInhibitor());
}

}  // namespace
