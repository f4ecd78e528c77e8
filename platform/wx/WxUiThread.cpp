/*
 * Forwards work to the wx main loop through CallAfter, taking the thread that built the object as
 * the user-interface thread. Without an application object, both posting methods return without
 * running the function.
 */
#include "platform/wx/WxUiThread.h"

#include <wx/app.h>

#include <future>

namespace platform {

WxUiThread::WxUiThread() : mainId_(std::this_thread::get_id()) {}

void WxUiThread::Post(std::function<void()> fn) {
  if (wxTheApp) wxTheApp->CallAfter([fn = std::move(fn)] { fn(); });
}

void WxUiThread::PostAndWait(std::function<void()> fn) {
  if (IsUiThread()) {
    fn();
    return;
  }
  if (!wxTheApp) return;
  // The queued lambda shares the promise, so it outlives set_value even if the waiting caller has
  // already returned.
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  wxTheApp->CallAfter([fn = std::move(fn), done] {
    fn();
    done->set_value();
  });
  future.wait();
}

bool WxUiThread::IsUiThread() const { return std::this_thread::get_id() == mainId_; }

}  // namespace platform
