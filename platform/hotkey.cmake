# The system-wide hot key: a passive key grab on the X11 root window (xcb).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
dash_library(platform_hotkey SOURCES hotkey/GlobalHotKey.cpp LIBS PkgConfig::XCB)
# Needs an X display (run under xvfb-run) and xdotool; skips without them.
dash_test(platform_hotkey_tests SOURCES tests/HotKeyTest.cpp LIBS platform_hotkey LABELS platform)
