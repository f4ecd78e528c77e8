#pragma once
// The stand-in for a system-wide hot key (RegisterHotKey / WM_HOTKEY): a
// passive key grab on the X11 root window, made on a connection of its own
// so it works whatever toolkit owns the program's windows. The grab covers
// every combination of the lock keys (Caps Lock, Num Lock), which X would
// otherwise treat as different keys. The callback runs on the layer's own
// thread; a window owner posts from there to its user-interface thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class GlobalHotKey {
 public:
  // Modifier bits, as RegisterHotKey takes them.
  enum Modifiers : unsigned { kAlt = 1, kControl = 2, kShift = 4 };

  GlobalHotKey();
  ~GlobalHotKey();
  GlobalHotKey(const GlobalHotKey&) = delete;
  GlobalHotKey& operator=(const GlobalHotKey&) = delete;

  // Grabs `key` (an ASCII letter or digit) with `modifiers` on the display
  // named by $DISPLAY (or `display`). False when there is no X display, the
  // key has no key code, or another client holds the same grab.
  bool Register(unsigned modifiers, char key, std::function<void()> pressed, const std::string& display = {});
  // Releases the grab; the callback does not run after it returns. Never
  // called from the callback (which posts elsewhere and returns).
  void Unregister();
  bool Registered() const { return running_.load(); }

 private:
  void Run();

  struct Connection;
  std::unique_ptr<Connection> conn_;
  std::function<void()> pressed_;
  std::atomic<bool> running_{false};
  int wakeFd_ = -1;
  std::thread thread_;
};

}  // namespace platform
