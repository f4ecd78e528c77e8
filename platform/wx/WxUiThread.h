#pragma once
// The user-interface thread of a wx program: work posted from any thread
// runs on the main thread through wx's CallAfter; PostAndWait also waits
// until it has run. Installed by the application object at start-up.

#include "platform/win32/UiThread.h"

namespace platform {

class WxUiThread : public IUiThread {
 public:
  // Must be made on the main (user-interface) thread.
  WxUiThread();
  void Post(std::function<void()> fn) override;
  // Never call from a thread the main thread is itself waiting for.
  void PostAndWait(std::function<void()> fn) override;
  bool IsUiThread() const override;

 private:
  std::thread::id mainId_;
};

}  // namespace platform
