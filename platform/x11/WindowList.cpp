/*
 * Finds a window by exact title over a short-lived X connection and, on request, raises it. Each
 * public function opens its own Display, searches through Find, and disconnects on return. Find
 * reads titles through Property, one round trip to the server per request, so a search costs
 * several per window.
 */
#include "platform/x11/WindowList.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Owns the connection and the root window of the first screen. Check Ok before the other methods,
// since a failed connection leaves root at 0.
struct Display {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  explicit Display(const std::string& name) {
    c = xcb_connect(name.empty() ? nullptr : name.c_str(), nullptr);
    // xcb reports failure through an error connection object, which must still be disconnected;
    // the destructor does that.
    if (!c || xcb_connection_has_error(c)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    if (it.rem) root = it.data->root;
  }
  ~Display() {
    if (c) xcb_disconnect(c);
  }
  bool Ok() const { return c && root && !xcb_connection_has_error(c); }
  xcb_atom_t Atom(const char* name) {
    // The 0 means the atom is created if it doesn't exist yet, so an unknown name still yields a
    // usable atom. The reply is allocated by xcb and must be freed by the caller.
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
  }
  // A property's bytes (at most 64 KiB).
  std::vector<uint8_t> Property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
    std::vector<uint8_t> out;
    // The length counts 32-bit units: 16384 * 4 = 65536 bytes. If the property has another type
    // than asked for, the server sends no value bytes, so the result is empty, as for a missing
    // property.
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 16384), nullptr);
    if (r && r->type != XCB_ATOM_NONE) {
      const int n = xcb_get_property_value_length(r);
      const auto* v = static_cast<const uint8_t*>(xcb_get_property_value(r));
      if (n > 0) out.assign(v, v + n);
    }
    std::free(r);
    return out;
  }
  std::string Title(xcb_window_t w) {
    std::vector<uint8_t> t = Property(w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"));
    // Older programs set only WM_NAME. Its bytes are returned unconverted, so a non-ASCII title
    // there may not match a UTF-8 one.
    if (t.empty()) t = Property(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    return std::string(t.begin(), t.end());
  }
  std::vector<xcb_window_t> Children(xcb_window_t w) {
    std::vector<xcb_window_t> out;
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (r) {
      const xcb_window_t* k = xcb_query_tree_children(r);
      out.assign(k, k + xcb_query_tree_children_length(r));
    }
    std::free(r);
    return out;
  }
  xcb_window_t Find(const std::string& title) {
    // The window manager's list of clients first.
    std::vector<uint8_t> list = Property(root, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    // Window ids are 4 bytes each: a 12-byte list is read at offsets 0, 4 and 8, and an incomplete
    // tail is ignored. memcpy avoids an unaligned read.
    for (size_t i = 0; i + 4 <= list.size(); i += 4) {
      xcb_window_t w;
      std::memcpy(&w, list.data() + i, 4);
      if (Title(w) == title) return w;
    }
    // Without one: the root's children and their children (frames).
    for (xcb_window_t w : Children(root)) {
      // A window manager that reparents puts the client inside its frame, hence the second level.
      if (Title(w) == title) return w;
      for (xcb_window_t k : Children(w))
        if (Title(k) == title) return k;
    }
    return 0;
  }
};

}  // namespace

uint32_t FindWindowTitled(const std::string& title, const std::string& display) {
  Display d(display);
  return d.Ok() && !title.empty() ? d.Find(title) : 0;
}

bool RaiseWindowTitled(const std::string& title, const std::string& display) {
  Display d(display);
  if (!d.Ok() || title.empty()) return false;
  const xcb_window_t w = d.Find(title);
  if (!w) return false;
  // Mapping brings back a minimised window; on one already mapped it does nothing.
  xcb_map_window(d.c, w);
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(d.c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  // Ask the window manager to make it the active window (source 2: a pager
  // or tool acting for the user).
  xcb_client_message_event_t ev{};
  // The message names the target window but is sent to the root with the substructure masks, which
  // is where a window manager listens for such requests.
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = w;
  ev.type = d.Atom("_NET_ACTIVE_WINDOW");
  ev.data.data32[0] = 2;
  xcb_send_event(d.c, 0, d.root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  // Requests sit in xcb's output buffer until flushed, and the Display destructor disconnects
  // right after this, which would discard them.
  xcb_flush(d.c);
  return true;
}

}  // namespace platform
