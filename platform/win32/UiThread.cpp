/*
 * Runs posted functions one by one on a single thread and keeps the process-wide pointer to the
 * user-interface thread in use. Post appends to the queue under m_ and wakes Run, which takes
 * functions from the front and calls them with m_ released, so a function may itself post more.
 */
#include "platform/win32/UiThread.h"

#include <atomic>
#include <future>

namespace platform {

namespace {
std::atomic<IUiThread*> g_ui{nullptr};
}

IUiThread& UiThread() {
  IUiThread* ui = g_ui.load(std::memory_order_acquire);
  if (ui) return *ui;
  static UiQueueThread fallback;
  IUiThread* expected = nullptr;
  // The fallback goes in only if the pointer is still null. An implementation installed since the
  // first load stays, and the reload below returns it.
  g_ui.compare_exchange_strong(expected, &fallback);
  return *g_ui.load(std::memory_order_acquire);
}

void SetUiThread(IUiThread* ui) { g_ui.store(ui, std::memory_order_release); }

UiQueueThread::UiQueueThread() {
  thread_ = std::thread([this] { Run(); });
  std::unique_lock<std::mutex> lock(m_);
  // Run records id_ as its first act; waiting for it here lets IsUiThread answer correctly as soon
  // as the object exists.
  cv_.wait(lock, [&] { return id_ != std::thread::id{}; });
}

UiQueueThread::~UiQueueThread() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void UiQueueThread::Post(std::function<void()> fn) {
  {
    std::lock_guard<std::mutex> lock(m_);
    queue_.push_back(std::move(fn));
  }
  cv_.notify_all();
}

void UiQueueThread::PostAndWait(std::function<void()> fn) {
  // Queueing and then waiting on the queue's own thread would block forever.
  if (IsUiThread()) {
    fn();
    return;
  }
  std::promise<void> done;
  auto future = done.get_future();
  Post([&] {
    fn();
    done.set_value();
  });
  future.wait();
}

bool UiQueueThread::IsUiThread() const { return std::this_thread::get_id() == id_; }

void UiQueueThread::Drain() {
  std::unique_lock<std::mutex> lock(m_);
  // An empty queue isn't enough: the last function has left it but may still be running, which
  // busy_ shows.
  cv_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
}

void UiQueueThread::Run() {
  std::unique_lock<std::mutex> lock(m_);
  id_ = std::this_thread::get_id();
  cv_.notify_all();
  for (;;) {
    cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stop requested and nothing left
    auto fn = std::move(queue_.front());
    queue_.pop_front();
    ++busy_;
    lock.unlock();
    fn();
    lock.lock();
    --busy_;
    cv_.notify_all();
  }
}

}  // namespace platform
