# The system-wide hot key: a passive key grab on the X11 root window (xcb).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
dash_library(platform_hotkey SOURCES hotkey/GlobalHotKey.cpp LIBS PkgConfig::XCB)
# Needs an X display (run under xvfb-run) and xdotool; skips without them.
# It presses keys and Caps Lock on the shared display: alone.
dash_test(platform_hotkey_tests SOURCES tests/HotKeyTest.cpp LIBS platform_hotkey LABELS platform RUN_SERIAL)

# Another program's window found by its title in the X11 window list and
# brought up (xcb).
dash_library(platform_x11 SOURCES x11/WindowList.cpp LIBS PkgConfig::XCB)
dash_test(platform_x11_tests SOURCES tests/WindowListTest.cpp LIBS platform_x11 LABELS platform)
