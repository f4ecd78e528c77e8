// The system-wide hot key against the X server of the test (Xvfb), pressed
// with xdotool as a person would, with and without the lock keys (a letter
// of its own, so it never meets the dashboard's Ctrl+Alt+Shift+S in a window
// test on the same display).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/hotkey/GlobalHotKey.h"

namespace {

using platform::GlobalHotKey;

int Shell(const std::string& command) { return std::system(("timeout 10 " + command).c_str()); }

bool WaitFor(const std::atomic<int>& n, int want) {
  for (int i = 0; i < 200 && n.load() < want; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return n.load() >= want;
}

class HotKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    if (Shell("which xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is missing";
  }
};

TEST_F(HotKeyTest, CtrlAltShiftLetterReachesTheCallbackWhateverTheLockKeys) {
  std::atomic<int> pressed{0};
  GlobalHotKey key;
  ASSERT_TRUE(key.Register(GlobalHotKey::kControl | GlobalHotKey::kAlt | GlobalHotKey::kShift, 'J',
                           [&] { ++pressed; }));
  ASSERT_EQ(Shell("xdotool key ctrl+alt+shift+j"), 0);
  ASSERT_TRUE(WaitFor(pressed, 1));
  // Another combination of the same letter is not the hot key.
  ASSERT_EQ(Shell("xdotool key ctrl+shift+j"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(pressed.load(), 1);
  // With Caps Lock on.
  ASSERT_EQ(Shell("xdotool key Caps_Lock key ctrl+alt+shift+j key Caps_Lock"), 0);
  EXPECT_TRUE(WaitFor(pressed, 2));
  // Turned off (as the hot-key window does), then on again.
  key.Unregister();
  EXPECT_FALSE(key.Registered());
  ASSERT_EQ(Shell("xdotool key ctrl+alt+shift+j"), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(pressed.load(), 2);
  ASSERT_TRUE(key.Register(GlobalHotKey::kControl | GlobalHotKey::kAlt | GlobalHotKey::kShift, 'J',
                           [&] { ++pressed; }));
  ASSERT_EQ(Shell("xdotool key ctrl+alt+shift+j"), 0);
  EXPECT_TRUE(WaitFor(pressed, 3));
}

// A letter of its own again: the tests of this file run at the same time.
TEST_F(HotKeyTest, AGrabHeldByAnotherClientIsRefused) {
  GlobalHotKey first, second;
  ASSERT_TRUE(first.Register(GlobalHotKey::kControl | GlobalHotKey::kAlt | GlobalHotKey::kShift, 'K', [] {}));
  EXPECT_FALSE(second.Register(GlobalHotKey::kControl | GlobalHotKey::kAlt | GlobalHotKey::kShift, 'K', [] {}));
  EXPECT_FALSE(second.Registered());
  EXPECT_FALSE(GlobalHotKey().Register(GlobalHotKey::kControl, 'K', [] {}, ":nosuchdisplay"));
}

}  // namespace
