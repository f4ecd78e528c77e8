/*
 * Merges udev hot-plug events and inotify events from the simulated-device folder into one stream
 * of DeviceChange callbacks. Start opens the descriptors before it launches the thread; Run then
 * sleeps in poll on up to three of them and calls back from that thread. Stop wakes it through the
 * eventfd, joins it, and only then releases the handles, which is why Run reads the shared members
 * without a lock.
 */
#include "platform/devices/DeviceMonitor.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

#include "platform/files/FileIo.h"

namespace platform {

DeviceMonitor::~DeviceMonitor() { Stop(); }

bool DeviceMonitor::Start(Callback cb, const std::string& simFolder) {
  // A joinable thread may still be using the handles, so a second Start is refused until Stop has
  // run.
  if (thread_.joinable()) return false;
  cb_ = std::move(cb);
  simFolder_ = simFolder;
  stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd_ < 0) return false;
  auto* udev = udev_new();
  if (udev) {
    // The "udev" source delivers events after the udev rules have run, unlike the raw "kernel"
    // one.
    auto* mon = udev_monitor_new_from_netlink(udev, "udev");
    if (mon) {
      for (const char* sub : {"tty", "net", "usbmisc", "block", "usb"})
        udev_monitor_filter_add_match_subsystem_devtype(mon, sub, nullptr);
      if (udev_monitor_enable_receiving(mon) == 0) {
        monitor_ = mon;
      } else {
        udev_monitor_unref(mon);
      }
    }
    udev_ = udev;
  }
  if (!simFolder_.empty()) {
    inotifyFd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotifyFd_ >= 0 &&
        ::inotify_add_watch(inotifyFd_, simFolder_.c_str(),
                            IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE) < 0) {
      ::close(inotifyFd_);
      inotifyFd_ = -1;
    }
  }
  // One working source is enough. With neither, Stop releases the eventfd and the udev context;
  // there is no thread to join yet.
  if (!monitor_ && inotifyFd_ < 0) {
    Stop();
    return false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void DeviceMonitor::Stop() {
  // Must not run on the callback's thread, which cannot join itself.
  if (thread_.joinable()) {
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  if (monitor_) udev_monitor_unref(static_cast<udev_monitor*>(monitor_));
  if (udev_) udev_unref(static_cast<udev*>(udev_));
  monitor_ = nullptr;
  udev_ = nullptr;
  if (inotifyFd_ >= 0) ::close(inotifyFd_);
  if (stopFd_ >= 0) ::close(stopFd_);
  inotifyFd_ = stopFd_ = -1;
}

void DeviceMonitor::Run() {
  auto* mon = static_cast<udev_monitor*>(monitor_);
  for (;;) {
    pollfd fds[3];
    int n = 0;
    fds[n++] = {stopFd_, POLLIN, 0};
    // Slots depend on which sources exist: without udev, inotify takes slot 1 instead of 2. An
    // index of -1 marks an absent source.
    const int udevIdx = mon ? n : -1;
    if (mon) fds[n++] = {udev_monitor_get_fd(mon), POLLIN, 0};
    const int inoIdx = inotifyFd_ >= 0 ? n : -1;
    if (inotifyFd_ >= 0) fds[n++] = {inotifyFd_, POLLIN, 0};
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) continue;
    if (fds[0].revents) return;
    if (udevIdx >= 0 && (fds[udevIdx].revents & POLLIN)) {
      // One wake-up can stand for several queued events, so they are drained until none is left.
      while (udev_device* d = udev_monitor_receive_device(mon)) {
        DeviceChange c;
        const char* action = udev_device_get_action(d);
        c.action = !action ? DeviceChange::Action::Changed
                   : std::strcmp(action, "add") == 0 ? DeviceChange::Action::Added
                   : std::strcmp(action, "remove") == 0 ? DeviceChange::Action::Removed
                                                        : DeviceChange::Action::Changed;
        if (const char* s = udev_device_get_subsystem(d)) c.subsystem = s;
        if (const char* s = udev_device_get_devnode(d)) c.devNode = s;
        if (const char* s = udev_device_get_syspath(d)) c.sysPath = s;
        udev_device_unref(d);
        if (cb_) cb_(c);
      }
    }
    if (inoIdx >= 0 && (fds[inoIdx].revents & POLLIN)) {
      alignas(inotify_event) char buf[4096];
      const ssize_t len = ::read(inotifyFd_, buf, sizeof buf);
      // A read returns several records of varying size; each is stepped over by its header plus
      // `len`, the padded name length.
      for (ssize_t off = 0; off < len;) {
        auto* ev = reinterpret_cast<inotify_event*>(buf + off);
        off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        if (ev->len == 0) continue;
        const std::string name = ev->name;
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".dev") != 0) continue;
        DeviceChange c;
        c.subsystem = "simulated";
        c.devNode = JoinPath(simFolder_, name);
        // Creating and then closing a written file reports Added twice, so receivers must tolerate
        // repeats.
        c.action = (ev->mask & (IN_DELETE | IN_MOVED_FROM)) ? DeviceChange::Action::Removed
                                                            : DeviceChange::Action::Added;
        if (cb_) cb_(c);
      }
    }
  }
}

}  // namespace platform
