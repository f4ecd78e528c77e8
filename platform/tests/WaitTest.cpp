/*
 * Exercises events, threads, timers and the UI queue, mostly through what their waits return.
 * Several tests replace the process-wide clock for their scope, so that long timeouts pass in
 * little real time or end exactly when the test moves the clock. The short real sleeps only give
 * other threads time to run.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/win32/Event.h"
#include "platform/win32/Thread.h"
#include "platform/win32/TimerService.h"
#include "platform/win32/UiThread.h"

using namespace platform;

TEST(Event, ManualStaysSetAutoIsTakenOnce) {
  Event manual(true, false), autoEv(false, false);
  EXPECT_EQ(manual.Wait(0), kWaitTimeout);
  manual.Set();
  autoEv.Set();
  EXPECT_EQ(manual.Wait(0), kWaitObject0);
  EXPECT_EQ(manual.Wait(0), kWaitObject0);
  EXPECT_EQ(autoEv.Wait(0), kWaitObject0);
  EXPECT_EQ(autoEv.Wait(0), kWaitTimeout);
  manual.Reset();
  EXPECT_FALSE(manual.IsSet());
}

TEST(Event, WaitForAnyReportsLowestSetIndex) {
  Event a(true, false), b(true, true), c(true, true);
  // Both b and c are set, at indexes 1 and 2, and the lower one is reported.
  EXPECT_EQ(WaitForAny({&a, &b, &c}, 0), kWaitObject0 + 1);
}

TEST(Event, ThirtySecondTimeoutPassesFastOnScaledClock) {
  // At 10000 times real speed the 30000 ms timeout takes about 3 ms, so the two-second limit
  // leaves ample room for a slow machine.
  ScaledClock fast(10000);
  ScopedClock use(fast);
  Event never(true, false);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(never.Wait(30000), kWaitTimeout);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(Event, ManualClockWaitEndsOnlyAfterAdvance) {
  ManualClock manual;
  ScopedClock use(manual);
  Event never(true, false);
  std::atomic<bool> done{false};
  Event started(true, false);
  Thread waiter([&] {
    started.Set();
    EXPECT_EQ(never.Wait(60000), kWaitTimeout);
    done = true;
  });
  // The clock must not move before the waiter has begun: a wait started after the advance would
  // count its 60000 ms from the moved time and never end here. The sleep covers the gap between
  // Set and Wait in the thread.
  started.Wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  manual.Advance(59999);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(done);
  manual.Advance(1);
  EXPECT_EQ(waiter.Wait(kInfinite), kWaitObject0);
  EXPECT_TRUE(done);
}

TEST(Event, SetFromAnotherThreadWakesWaiter) {
  auto ev = Event::Create(false, false);
  Thread setter([ev] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ev->Set();
  });
  EXPECT_EQ(ev->Wait(5000), kWaitObject0);
}

TEST(Thread, WaitTimesOutWhileRunning) {
  Event release(true, false);
  Thread t([&] { release.Wait(); });
  EXPECT_EQ(t.Wait(10), kWaitTimeout);
  release.Set();
  EXPECT_EQ(t.Wait(), kWaitObject0);
}

TEST(TimerService, FiresRepeatedlyAndNeverAfterKill) {
  ManualClock manual;
  ScopedClock use(manual);
  TimerService timers;
  std::atomic<int> fired{0};
  timers.SetTimer(7, 1000, [&] { ++fired; });
  // Moves one period at a time and waits for its callback, so the result does not depend on how
  // several periods passed in one jump are treated.
  for (int i = 0; i < 3; ++i) {
    manual.Advance(1000);
    for (int k = 0; k < 200 && fired < i + 1; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(fired, 3);
  EXPECT_TRUE(timers.KillTimer(7));
  manual.Advance(5000);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(timers.KillTimer(7));
}

TEST(UiThread, PostAndWaitRunsOnTheUiThreadAndInlineFromIt) {
  UiQueueThread ui;
  bool onUi = false;
  ui.PostAndWait([&] {
    onUi = ui.IsUiThread();
    bool inner = false;
    ui.PostAndWait([&] { inner = true; });  // must not deadlock
    EXPECT_TRUE(inner);
  });
  EXPECT_TRUE(onUi);
  std::vector<int> order;
  // Only the UI thread appends to the list, and it is read after Drain.
  for (int i = 0; i < 5; ++i) ui.Post([&order, i] { order.push_back(i); });
  ui.Drain();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}
