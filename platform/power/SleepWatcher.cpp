/*
 * Turns logind's sleep signal into suspend and resume callbacks, run on a thread that has its own
 * GLib main context and bus connection. Start spawns the thread and waits for its answer through a
 * promise; the thread connects, subscribes, asks for the inhibitor and stays in its main loop
 * until Stop quits it. Each signal passes through OnPrepareForSleep, which orders the handlers
 * against releasing and retaking the inhibitor. A handler must not call Stop, because Stop joins
 * the very thread the handler runs on.
 */
#include "platform/power/SleepWatcher.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <condition_variable>
#include <future>

namespace platform {

namespace {
constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
}  // namespace

struct SleepWatcher::Impl {
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  GDBusConnection* bus = nullptr;
  guint subscription = 0;
};

SleepWatcher::~SleepWatcher() { Stop(); }

bool SleepWatcher::Start(Handlers handlers, const std::string& busAddress) {
  std::lock_guard<std::mutex> lock(startM_);
  // A joinable thread means a watch is active. handlers_ is left alone then, since that thread
  // reads it without a lock.
  if (thread_.joinable()) return false;
  handlers_ = std::move(handlers);
  std::string address = busAddress;
  if (address.empty()) {
    gchar* sys = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    if (!sys) return false;
    address = sys;
    g_free(sys);
  }
  // Shared with the thread, so the promise outlives set_value even when Start wakes up and returns
  // first.
  auto started = std::make_shared<std::promise<bool>>();
  std::future<bool> ok = started->get_future();
  impl_ = new Impl;
  thread_ = std::thread([this, address, started] {
    impl_->context = g_main_context_new();
    // GDBus delivers a signal to the context that was the thread's default when it was subscribed.
    // This push therefore comes before Subscribe; otherwise the callbacks would go to the global
    // default context, which this loop does not run.
    g_main_context_push_thread_default(impl_->context);
    impl_->loop = g_main_loop_new(impl_->context, FALSE);
    impl_->bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (impl_->bus) Subscribe();
    // Start returns once the signal is watched and the inhibitor held.
    started->set_value(impl_->bus != nullptr);
    if (impl_->bus) g_main_loop_run(impl_->loop);
    if (impl_->bus) {
      if (impl_->subscription) g_dbus_connection_signal_unsubscribe(impl_->bus, impl_->subscription);
      g_dbus_connection_close_sync(impl_->bus, nullptr, nullptr);
      g_object_unref(impl_->bus);
    }
    ReleaseInhibitor();
    g_main_loop_unref(impl_->loop);
    g_main_context_pop_thread_default(impl_->context);
    g_main_context_unref(impl_->context);
  });
  // Without a connection the thread skips the loop and cleans up by itself. impl_ is deleted after
  // the join because that cleanup still uses it.
  if (!ok.get()) {
    thread_.join();
    delete impl_;
    impl_ = nullptr;
    return false;
  }
  return true;
}

void SleepWatcher::Subscribe() {
  impl_->subscription = g_dbus_connection_signal_subscribe(
      impl_->bus, kLogin, kManager, "PrepareForSleep", kLoginPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params, gpointer self) {
        // g_variant_get needs a value that matches its format string, so a signal with other
        // arguments is ignored first.
        if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) return;
        gboolean sleeping = FALSE;
        g_variant_get(params, "(b)", &sleeping);
        static_cast<SleepWatcher*>(self)->OnPrepareForSleep(sleeping);
      },
      this, nullptr);
  TakeInhibitor();
}

void SleepWatcher::Stop() {
  std::lock_guard<std::mutex> lock(startM_);
  if (!thread_.joinable()) return;
  // Quitting from another thread is allowed by GLib. The thread then unsubscribes, closes the bus
  // and drops the inhibitor before the join returns.
  g_main_loop_quit(impl_->loop);
  thread_.join();
  delete impl_;
  impl_ = nullptr;
}

void SleepWatcher::TakeInhibitor() {
  // Asking again while one is held would overwrite the descriptor, and the lost one would go on
  // delaying sleep.
  if (inhibitorFd_.load() >= 0) return;
  GUnixFDList* fds = nullptr;
  GError* err = nullptr;
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
      impl_->bus, kLogin, kLoginPath, kManager, "Inhibit",
      g_variant_new("(ssss)", "sleep", "orvo-talvex-nimb", "The modem port is closed before sleep", "delay"),
      G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &fds, nullptr, &err);
  if (!reply) {
    // No logind on this bus (or no right to inhibit): the signal is still
    // watched, the machine just does not wait for us.
    g_clear_error(&err);
    return;
  }
  gint32 index = -1;
  g_variant_get(reply, "(h)", &index);
  // The reply holds an index into the descriptor list sent along with it, not a descriptor.
  if (fds && index >= 0 && index < g_unix_fd_list_get_length(fds)) {
    int fd = g_unix_fd_list_get(fds, index, nullptr);  // a duplicate we own
    if (fd >= 0) inhibitorFd_ = fd;
  }
  g_variant_unref(reply);
  if (fds) g_object_unref(fds);
}

void SleepWatcher::ReleaseInhibitor() {
  // The exchange takes the descriptor and marks it as gone in one step, so it is closed once.
  // logind regards the inhibitor as held until its descriptor is closed.
  int fd = inhibitorFd_.exchange(-1);
  if (fd >= 0) ::close(fd);
}

void SleepWatcher::OnPrepareForSleep(bool sleeping) {
  if (sleeping) {
    ++suspends_;
    if (handlers_.suspend) handlers_.suspend();
    ReleaseInhibitor();  // the machine may sleep now
  } else {
    ++resumes_;
    // Taken before the handler runs, so a new sleep request during a slow resume is already
    // delayed.
    TakeInhibitor();
    if (handlers_.resume) handlers_.resume();
  }
}

}  // namespace platform
