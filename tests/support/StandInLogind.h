/*
 * Plays the login manager's part on a private bus so that sleep handling can be tested. Start
 * spawns the daemon, reads its address from a pipe and starts a thread, where Serve connects,
 * registers the object and runs a GLib main loop. Each Inhibit call makes a pipe: the client gets
 * the write end, and the read end stays in held_, where a hang-up later shows the release. Test
 * threads and the serving thread share held_ under m_; signals are handed to the serving thread
 * through its context, so PrepareForSleep needs a successful Start.
 */
#pragma once
// A private D-Bus daemon with a stand-in for systemd-logind on it: owns
// org.freedesktop.login1, answers Manager.Inhibit with a pipe end (logind's
// inhibitor is released when the client closes it) and emits
// PrepareForSleep on demand. Header-only; tests link gio-2.0/gio-unix-2.0.

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

class StandInLogind {
 public:
  StandInLogind() = default;
  ~StandInLogind() { Stop(); }

  // Starts the daemon and the stand-in; false when dbus-daemon is missing.
  bool Start() {
    int out[2];
    // O_CLOEXEC keeps both pipe ends out of the daemon; the copy that dup2 makes as its standard
    // output does not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    const char* argv[] = {"dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork",
                          "--print-address=1", "--address=unix:tmpdir=/tmp", nullptr};
    int rc = posix_spawnp(&daemon_, "dbus-daemon", &fa, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (rc != 0) {
      ::close(out[0]);
      daemon_ = -1;
      return false;
    }
    // Reads the address byte by byte up to the newline, waiting at most 5 seconds for each byte.
    // As the parent's write end is closed, a daemon that dies ends the loop with end of file
    // instead of a wait.
    std::string line;
    char c;
    pollfd p{out[0], POLLIN, 0};
    while (::poll(&p, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // daemon_ stays set here, so Stop still ends the process.
    if (line.empty()) return false;
    address_ = line;
    std::promise<bool> ready;
    auto f = ready.get_future();
    thread_ = std::thread([this, &ready] { Serve(ready); });
    // Blocks until Serve reports, so after true the object is registered and context_, loop_ and
    // bus_ are set for the other methods.
    return f.get();
  }

  // The thread is joined first, so Serve closes its connection while the daemon still runs and no
  // handler can add to held_ while it is emptied.
  void Stop() {
    if (thread_.joinable()) {
      g_main_loop_quit(loop_);
      thread_.join();
    }
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
      daemon_ = -1;
    }
    std::lock_guard<std::mutex> lock(m_);
    for (int fd : held_) ::close(fd);
    held_.clear();
  }

  const std::string& Address() const { return address_; }
  // Counts the inhibitors handed out since construction and never goes down: grant, release, grant
  // gives 2.
  int Inhibits() const { return inhibits_.load(); }
  // True while a client keeps an inhibitor it was given.
  bool InhibitorHeld() {
    std::lock_guard<std::mutex> lock(m_);
    for (int fd : held_) {
      pollfd p{fd, POLLIN, 0};
      // poll reports a hang-up even though only POLLIN is asked for, so a released pipe gives 1
      // and a kept one 0. Released ends stay in the list until Stop; with one released and one
      // kept, the second poll gives 0 and the answer is true.
      if (::poll(&p, 1, 0) == 0) return true;  // no hang-up: the write end is still open
    }
    return false;
  }
  bool WaitInhibitorReleased(int ms = 5000) {
    // The default of 5000 ms makes 500 checks 10 ms apart, then a last one; below 10 ms only the
    // last is made. It is also true at once when no inhibitor was ever given.
    for (int i = 0; i < ms / 10; ++i) {
      if (!InhibitorHeld()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !InhibitorHeld();
  }
  // Queues the signal for the serving thread and returns without waiting for it to be sent. The
  // null destination makes it a broadcast to every client that subscribed.
  void PrepareForSleep(bool sleeping) {
    g_main_context_invoke(
        context_,
        [](gpointer data) -> gboolean {
          // The pair lives on the heap because the caller may have returned by now; this callback
          // runs once and frees it.
          auto* req = static_cast<std::pair<StandInLogind*, bool>*>(data);
          g_dbus_connection_emit_signal(req->first->bus_, nullptr, "/org/freedesktop/login1",
                                        "org.freedesktop.login1.Manager", "PrepareForSleep",
                                        g_variant_new("(b)", req->second), nullptr);
          g_dbus_connection_flush_sync(req->first->bus_, nullptr, nullptr);
          delete req;
          return G_SOURCE_REMOVE;
        },
        new std::pair<StandInLogind*, bool>(this, sleeping));
  }

 private:
  void Serve(std::promise<bool>& ready) {
    context_ = g_main_context_new();
    // GDBus delivers method calls to the context that is the thread's default when the object is
    // registered. Without this push they would go to the global context, which nothing here runs.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    bus_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    bool ok = bus_ != nullptr;
    if (ok) {
      static const char* kXml =
          "<node><interface name='org.freedesktop.login1.Manager'>"
          "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
          "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='h' direction='out'/></method>"
          "<signal name='PrepareForSleep'><arg type='b'/></signal></interface></node>";
      GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kXml, nullptr);
      static const GDBusInterfaceVTable vtable = {
          [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
             GDBusMethodInvocation* inv, gpointer self) {
            auto* me = static_cast<StandInLogind*>(self);
            if (g_strcmp0(method, "Inhibit") != 0) {
              g_dbus_method_invocation_return_dbus_error(inv, "org.freedesktop.DBus.Error.UnknownMethod", "no");
              return;
            }
            int p[2];
            if (::pipe2(p, O_CLOEXEC) != 0) {
              g_dbus_method_invocation_return_dbus_error(inv, "org.freedesktop.DBus.Error.Failed", "pipe");
              return;
            }
            GUnixFDList* list = g_unix_fd_list_new();
            // The list keeps its own duplicate of the write end, so ours must be closed too: a
            // copy left open here would keep the pipe from ever hanging up, and the inhibitor
            // would look held for good.
            gint idx = g_unix_fd_list_append(list, p[1], nullptr);
            ::close(p[1]);
            {
              std::lock_guard<std::mutex> lock(me->m_);
              // Stored and counted before the reply goes out, so a client that has its answer is
              // already visible to InhibitorHeld and Inhibits.
              me->held_.push_back(p[0]);
            }
            ++me->inhibits_;
            // The "h" value is the index in the descriptor list, not the descriptor itself.
            g_dbus_method_invocation_return_value_with_unix_fd_list(inv, g_variant_new("(h)", idx), list);
            g_object_unref(list);
          },
          nullptr, nullptr, {}};
      // The object is registered before the name is requested, so a client that sees the name
      // finds the object behind it.
      ok = g_dbus_connection_register_object(bus_, "/org/freedesktop/login1", info->interfaces[0], &vtable, this,
                                             nullptr, nullptr) != 0;
      g_dbus_node_info_unref(info);
      GVariant* r = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.login1", 4u),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      ok = ok && r;
      if (r) g_variant_unref(r);
    }
    // Releases Start. On failure the loop is skipped and the thread goes straight to the clean-up.
    ready.set_value(ok);
    if (ok) g_main_loop_run(loop_);
    if (bus_) {
      g_dbus_connection_close_sync(bus_, nullptr, nullptr);
      g_object_unref(bus_);
    }
    g_main_loop_unref(loop_);
    // Must happen on the thread that pushed the context, and before the last reference is dropped.
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  pid_t daemon_ = -1;
  std::string address_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  std::mutex m_;
  // Read ends of the pipes, one for each inhibitor given; guarded by m_ and closed in Stop.
  std::vector<int> held_;
  std::atomic<int> inhibits_{0};
  std::thread thread_;
};

}  // namespace testsupport
