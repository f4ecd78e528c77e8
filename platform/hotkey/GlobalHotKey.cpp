/*
 * Watches for one key combination through a passive grab on the X root window. Register opens a
 * connection, finds the key code, makes the grabs and starts a thread in Run, which drains X
 * events and calls the callback on each matching press. Unregister wakes that thread through an
 * eventfd, joins it and only then releases the grabs and the connection. While the thread runs,
 * the connection belongs to it, so that order matters.
 */
#include "platform/hotkey/GlobalHotKey.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace platform {

// Owns the X connection and what is needed to undo the grabs. The destructor disconnects, so the
// early returns in Register need no clean-up of their own.
struct GlobalHotKey::Connection {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  xcb_keycode_t keycode = 0;
  uint16_t mods = 0;
  // Lock-key masks grabbed so far; each is combined with mods again when ungrabbing.
  std::vector<uint16_t> variants;
  ~Connection() {
    if (c) xcb_disconnect(c);
  }
};

namespace {

// The key code that produces `keysym` in the server's current mapping, or 0.
xcb_keycode_t KeycodeOf(xcb_connection_t* c, uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const uint8_t first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  // The reply holds one row of `per` key symbols for each key code. With first 8 and per 7, a
  // match in row 30 is found from syms[210] on and means key code 38. The symbols lie inside the
  // reply, so it is freed only after the search.
  xcb_get_keyboard_mapping_reply_t* reply =
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, static_cast<uint8_t>(count)), nullptr);
  if (!reply) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
  const int per = reply->keysyms_per_keycode;
  xcb_keycode_t found = 0;
  for (int i = 0; i < count && !found; ++i)
    for (int j = 0; j < per; ++j)
      if (syms[i * per + j] == keysym) {
        found = static_cast<xcb_keycode_t>(first + i);
        break;
      }
  std::free(reply);
  return found;
}

}  // namespace

GlobalHotKey::GlobalHotKey() = default;
GlobalHotKey::~GlobalHotKey() { Unregister(); }

bool GlobalHotKey::Register(unsigned modifiers, char key, std::function<void()> pressed, const std::string& display) {
  Unregister();
  auto conn = std::make_unique<Connection>();
  conn->c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  // xcb_connect returns an object even when it fails, so the error state has to be asked for
  // separately.
  if (!conn->c || xcb_connection_has_error(conn->c)) return false;
  const xcb_setup_t* setup = xcb_get_setup(conn->c);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  if (!it.rem) return false;
  conn->root = it.data->root;
  // Letters are looked up by their lower-case key symbol (Latin-1 values).
  const unsigned char k = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(key)));
  conn->keycode = KeycodeOf(conn->c, k);
  if (!conn->keycode) return false;
  if (modifiers & kAlt) conn->mods |= XCB_MOD_MASK_1;
  if (modifiers & kControl) conn->mods |= XCB_MOD_MASK_CONTROL;
  if (modifiers & kShift) conn->mods |= XCB_MOD_MASK_SHIFT;
  // Caps Lock and Num Lock (Mod2 on every usual keyboard map) in every
  // combination.
  const uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
  // Alt with Shift is mask 9, so the four grabs use 9, 11, 25 and 27. They succeed together or not
  // at all: one refusal releases those already made.
  for (uint16_t l : locks) {
    // The checked form lets xcb_request_check wait for the server's verdict on this grab, so a
    // refusal is known here and does not turn up later as an event in Run.
    xcb_void_cookie_t ck = xcb_grab_key_checked(conn->c, 1, conn->root, conn->mods | l, conn->keycode,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* err = xcb_request_check(conn->c, ck)) {
      std::free(err);
      for (uint16_t done : conn->variants) xcb_ungrab_key(conn->c, conn->keycode, conn->root, conn->mods | done);
      xcb_flush(conn->c);
      return false;
    }
    conn->variants.push_back(l);
  }
  xcb_flush(conn->c);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  if (wakeFd_ < 0) return false;
  conn_ = std::move(conn);
  pressed_ = std::move(pressed);
  running_ = true;
  // The thread reads conn_, pressed_ and wakeFd_, so it starts after they are set.
  thread_ = std::thread([this] { Run(); });
  return true;
}

void GlobalHotKey::Unregister() {
  if (thread_.joinable()) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
    // Joining comes before the ungrab and the close, since Run still uses the connection and the
    // eventfd until it returns.
    thread_.join();
  }
  if (conn_ && conn_->c) {
    for (uint16_t l : conn_->variants) xcb_ungrab_key(conn_->c, conn_->keycode, conn_->root, conn_->mods | l);
    xcb_flush(conn_->c);
  }
  conn_.reset();
  if (wakeFd_ >= 0) ::close(wakeFd_);
  wakeFd_ = -1;
  running_ = false;
}

void GlobalHotKey::Run() {
  xcb_connection_t* c = conn_->c;
  const int fd = xcb_get_file_descriptor(c);
  for (;;) {
    // Events are drained before waiting, because xcb may already have read some into its own
    // queue, and poll on the socket would not report those.
    while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
      // The top bit marks events sent by another client and is masked off to get the type.
      const uint8_t type = ev->response_type & 0x7f;
      bool hit = false;
      if (type == XCB_KEY_PRESS) {
        auto* kp = reinterpret_cast<xcb_key_press_event_t*>(ev);
        // The grab has already matched the modifiers, so comparing the key code is enough.
        hit = kp->detail == conn_->keycode;
      }
      std::free(ev);
      if (hit && pressed_) pressed_();
    }
    if (xcb_connection_has_error(c)) return;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    // An interrupted wait starts the loop over.
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
  }
}

}  // namespace platform
