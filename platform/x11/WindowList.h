#pragma once
// The stand-in for finding another program's window by its title and
// bringing it up (FindWindow, ShowWindow SW_RESTORE, SetForegroundWindow):
// the X11 window list (the window manager's _NET_CLIENT_LIST, or the root's
// children when no window manager keeps one), titles from _NET_WM_NAME or
// WM_NAME, raised with _NET_ACTIVE_WINDOW (and mapped and stacked on top).

#include <cstdint>
#include <string>

namespace platform {

// The first top-level window titled exactly `title` (UTF-8) on the display
// named by $DISPLAY (or `display`); 0 when there is none or no display.
uint32_t FindWindowTitled(const std::string& title, const std::string& display = {});
// Finds it and brings it up; false when there is none.
bool RaiseWindowTitled(const std::string& title, const std::string& display = {});

}  // namespace platform
