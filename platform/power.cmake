# Suspend and resume: systemd-logind's PrepareForSleep over D-Bus (GDBus),
# with a delay inhibitor held while the program watches.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0 gio-unix-2.0)
dash_library(platform_power SOURCES power/SleepWatcher.cpp LIBS PkgConfig::GIO)
# A private dbus-daemon with a stand-in logind (tests/support/StandInLogind.h).
dash_test(platform_power_tests SOURCES tests/SleepWatcherTest.cpp LIBS platform_power PkgConfig::GIO
  LABELS platform)
